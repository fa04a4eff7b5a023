// Which player a music file is for, by the signature inside it rather than
// by its name.
#pragma once

enum MODKIND { modkind_none, modkind_mod, modkind_s3m };

// What modulekind says it found fits in this many bytes.
constexpr int modkind_foundsize = 80;

// The kind of module the DOS file `name` holds: an S3M with "SCRM" at byte
// 44, a MOD with a 31-sample tag at byte 1080; none when it has neither
// (an old 15-sample MOD has no tag) or cannot be opened. `found`, when
// given, receives the bytes at those two places, printable ones as they
// are and others escaped, or "" for a file that cannot be opened.
MODKIND modulekind(const char *name, char *found = nullptr);
