// A stand-in program for the process tests: writes its current folder and its arguments
// (each with its length, so spaces and newlines stay visible) to the file named by
// QM_ARGV_ECHO_OUT, then exits with the code in QM_ARGV_ECHO_EXIT (default 0).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* out = std::getenv("QM_ARGV_ECHO_OUT");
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
