#pragma once

#include <QString>

// Whether a file name looks like a credential the assistant must never see:
// .env and its variants, the usual token files, private SSH keys, and key or
// certificate stores by extension. Case does not matter.
bool isAssistantSecretFileName(const QString &fileName);
