/* Quillmere's launcher: starts the editor, Quillmere.bin beside it, with glibc's allocator
 * set to take its memory from transparent huge pages (glibc.malloc.hugetlb=1).
 *
 * Touching freshly mapped memory is what opening a large level mostly waits for, and with
 * huge pages a level takes a small part of the page faults. glibc reads the setting only when
 * a process starts, so it is given here, before the editor and its libraries are loaded; an
 * exec of this small program costs far less than the editor re-executing itself. A setting
 * of the user's own for huge pages is kept as it is. The editor puts the variable back as it
 * was (QUILLMERE_TUNABLES_BEFORE) before it starts other programs. */

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char kSetting[] = "glibc.malloc.hugetlb=1";

/* GLIBC_TUNABLES with the huge-page setting added, unless the user gave one. */
static int set_tunables(void) {
    unsetenv("QUILLMERE_TUNABLES_BEFORE");
    unsetenv("QUILLMERE_TUNABLES_UNSET");
    const char* before = getenv("GLIBC_TUNABLES");
    if (before && strstr(before, "glibc.malloc.hugetlb"))
        return 0;
    char value[4096];
    int n = before && *before ? snprintf(value, sizeof value, "%s:%s", before, kSetting)
                              : snprintf(value, sizeof value, "%s", kSetting);
    if (n < 0 || (size_t)n >= sizeof value)
        return 0; /* an unusually long setting of the user's stays as it is */
    if (setenv("QUILLMERE_TUNABLES_BEFORE", before ? before : "", 1) != 0 ||
        (!before && setenv("QUILLMERE_TUNABLES_UNSET", "1", 1) != 0))
        return -1;
    return setenv("GLIBC_TUNABLES", value, 1);
}

int main(int argc, char** argv) {
    (void)argc;
    /* The editor sits beside the launcher's own file, wherever it was started from. */
    char program[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", program, sizeof program - sizeof ".bin");
    if (n <= 0 || (size_t)n >= sizeof program - sizeof ".bin") {
        fprintf(stderr, "Quillmere: cannot find the program's own folder: %s\n",
                n < 0 ? strerror(errno) : "path too long");
        return 127;
    }
    memcpy(program + n, ".bin", sizeof ".bin");
    if (set_tunables() != 0)
        fprintf(stderr, "Quillmere: starting without the huge-page setting: %s\n", strerror(errno));
    execv(program, argv);
    fprintf(stderr, "Quillmere: cannot start %s: %s\n", program, strerror(errno));
    return 127;
}
