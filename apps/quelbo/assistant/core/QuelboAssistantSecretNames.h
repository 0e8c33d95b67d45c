#pragma once

#include <QString>

// Whether a file name looks like a credential the assistant must never see:
// environment files (.env, .env.production, config.env.local), the usual
// token files, secrets and credentials files of any format, private SSH keys,
// and key or certificate stores by extension. Case does not matter.
bool isAssistantSecretFileName(const QString &fileName);
