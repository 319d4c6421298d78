// The executable behind every OB::Test::FakeProgram: it is linked under the
// fake's name into the folder named by OB_FAKE_PROGRAM_DIR, records the run
// and answers with what the test set beside the link. No Qt, so that it starts
// fast and depends on nothing of the project.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string readFile(const std::string& path)
{
    std::string content;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return content;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, n);
    std::fclose(file);
    return content;
}

void writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

void appendField(std::string& record, const std::string& field)
{
    record += std::to_string(field.size()) + '\n' + field + '\n';
}

}

int main(int argc, char** argv)
{
    const char* dir = std::getenv("OB_FAKE_PROGRAM_DIR");
    if (!dir || argc < 1)
        return 127;
    const char* slash = std::strrchr(argv[0], '/');
    const std::string base = std::string(dir) + '/' + (slash ? slash + 1 : argv[0]);

    // Answers as a program that tells its starter it runs: it removes the
    // file the named environment variable holds, before the run is recorded.
    const std::string variable = readFile(base + ".unlink");
    if (!variable.empty()) {
        if (const char* file = std::getenv(variable.c_str()))
            ::unlink(file);
    }

    std::string record;
    appendField(record, std::to_string(argc - 1));
    for (int i = 1; i < argc; ++i)
        appendField(record, argv[i]);
    char cwd[4096];
    appendField(record, ::getcwd(cwd, sizeof cwd) ? cwd : "");
    // One write in append mode, so that runs at the same time do not interleave.
    const int log = ::open((base + ".calls").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log >= 0) {
        writeAll(log, record);
        ::close(log);
    }

    writeAll(1, readFile(base + ".stdout"));
    writeAll(2, readFile(base + ".stderr"));
    // A program that hangs: it ends only when it is ended.
    if (::access((base + ".hold").c_str(), F_OK) == 0) {
        for (;;)
            ::pause();
    }
    return std::atoi(readFile(base + ".exit").c_str());
}
