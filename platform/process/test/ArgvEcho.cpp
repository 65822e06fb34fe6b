// A stand-in program for the process tests: writes its current folder and its arguments
// (each with its length, so spaces and newlines stay visible) to the file named by
// QM_ARGV_ECHO_OUT, then exits with the code in QM_ARGV_ECHO_EXIT (default 0). Without
// QM_ARGV_ECHO_OUT, `--help` prints what it is for.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* out = std::getenv("QM_ARGV_ECHO_OUT");
    if (!out && argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: QM_ARGV_ECHO_OUT=FILE [QM_ARGV_ECHO_EXIT=CODE] process_argv_echo [ARG...]\n"
                    "A helper of the process tests: writes its folder and arguments to FILE.\n");
        return 0;
    }
    if (out) {
        // Written under another name first, so a reader never sees half a file.
        char temp[4096];
        std::snprintf(temp, sizeof temp, "%s.part", out);
        if (FILE* f = std::fopen(temp, "w")) {
            char cwd[4096];
            std::fprintf(f, "%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
            for (int i = 0; i < argc; ++i)
                std::fprintf(f, "%zu:%s\n", std::strlen(argv[i]), argv[i]);
            std::fclose(f);
            std::rename(temp, out);
        }
    }
    const char* code = std::getenv("QM_ARGV_ECHO_EXIT");
    return code ? std::atoi(code) : 0;
}
