#pragma once

// Files a save must keep as they were except for the edit, for the save
// tables of both editors. The edit is always "#" typed at the start of the
// line that begins with "b".
#include <sys/stat.h>

struct SaveKeepingCase {
    const char *name;
    const char *onDisk;
    mode_t mode;
    // What the file holds after the save; none when the save must leave the
    // file alone and ask instead (a read-only file).
    const char *saved;
};

inline const SaveKeepingCase saveKeepingCases[] = {
    {"mixed, CR LF first", "a = 1\r\nb = 2\nc = 3\r\n", 0644, "a = 1\r\n#b = 2\nc = 3\r\n"},
    {"mixed, LF first, no final break", "a = 1\nb = 2\r\nc = 3", 0644, "a = 1\n#b = 2\r\nc = 3"},
    {"mixed, lone CR kept", "a = 1\rb = 2\r\nc = 3\n", 0644, "a = 1\r#b = 2\r\nc = 3\n"},
    {"executable script keeps its mode", "#!/usr/bin/env python3\r\nb = 2\n", 0755, "#!/usr/bin/env python3\r\n#b = 2\n"},
    {"read-only file", "a = 1\nb = 2\n", 0444, nullptr},
};
