#include "core/paths/executableheader.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/path.h"

namespace OB {

namespace {

// The ELF file's own byte order and word size, from e_ident.
struct ElfLayout
{
    bool valid = false;
    bool wide = false;
    bool littleEndian = true;
};

ElfLayout elfLayout(const QByteArray& head)
{
    ElfLayout layout;
    if (head.size() < 18 || !head.startsWith("\x7f" "ELF"))
        return layout;
    const char wordSize = head.at(4);
    const char order = head.at(5);
    if ((wordSize != 1 && wordSize != 2) || (order != 1 && order != 2))
        return layout;
    layout.valid = true;
    layout.wide = wordSize == 2;
    layout.littleEndian = order == 1;
    return layout;
}

// An unsigned number of `size` bytes at `at`, 0 past the end of the bytes.
quint64 number(const QByteArray& bytes, qsizetype at, int size, bool littleEndian)
{
    if (at < 0 || at + size > bytes.size())
        return 0;
    quint64 value = 0;
    for (int i = 0; i < size; ++i) {
        const quint64 byte = uchar(bytes.at(at + (littleEndian ? i : size - 1 - i)));
        value |= byte << (8 * i);
    }
    return value;
}

struct ProgramHeaders
{
    quint64 offset = 0;
    quint64 entrySize = 0;
    quint64 count = 0;
};

ProgramHeaders programHeaders(const QByteArray& head, const ElfLayout& layout)
{
    // e_phoff, e_phentsize and e_phnum of ELFCLASS64 and ELFCLASS32.
    if (layout.wide)
        return {number(head, 32, 8, layout.littleEndian), number(head, 54, 2, layout.littleEndian),
                number(head, 56, 2, layout.littleEndian)};
    return {number(head, 28, 4, layout.littleEndian), number(head, 42, 2, layout.littleEndian),
            number(head, 44, 2, layout.littleEndian)};
}

// A table further in than this is read no more: no linker puts it there.
constexpr quint64 programHeaderLimit = 65536;

}

QByteArray ExecutableHeader::read(const Path& file)
{
    if (file.isNull())
        return QByteArray();
    const FileHandle handle = FileHandle::openRegularFile(FileNameCodec::encode(file.toString()));
    if (!handle.isValid())
        return QByteArray();
    QByteArray head(size, Qt::Uninitialized);
    qint64 count = handle.read(head.data(), size);
    if (count < 0)
        return QByteArray();
    head.truncate(count);
    // An ELF file's program headers tell whether it asks for an
    // interpreter; they nearly always follow its header.
    const ElfLayout layout = elfLayout(head);
    if (!layout.valid || count < size)
        return head;
    const ProgramHeaders table = programHeaders(head, layout);
    const quint64 end = table.offset + table.entrySize * table.count;
    if (table.offset > programHeaderLimit || end <= quint64(size) || end > programHeaderLimit)
        return head;
    head.resize(qsizetype(end));
    count = handle.read(head.data() + size, qint64(end) - size);
    if (count < 0)
        return QByteArray();
    head.truncate(size + count);
    return head;
}

bool ExecutableHeader::isElfProgram(const QByteArray& head)
{
    const ElfLayout layout = elfLayout(head);
    if (!layout.valid)
        return false;
    // e_type: 2 is ET_EXEC, 3 ET_DYN, which is a program (position
    // independent) when it names the interpreter that loads it, PT_INTERP,
    // and a library (libz.so.1) when it does not.
    const quint64 type = number(head, 16, 2, layout.littleEndian);
    if (type == 2)
        return true;
    if (type != 3)
        return false;
    const ProgramHeaders table = programHeaders(head, layout);
    if (table.entrySize < 4)
        return false;
    for (quint64 i = 0; i < table.count; ++i) {
        const quint64 at = table.offset + i * table.entrySize;
        if (at + 4 > quint64(head.size()))
            return false;
        if (number(head, qsizetype(at), 4, layout.littleEndian) == 3)
            return true;
    }
    return false;
}

bool ExecutableHeader::isElfExecutableOrSharedObject(const QByteArray& head)
{
    const ElfLayout layout = elfLayout(head);
    const quint64 type = layout.valid ? number(head, 16, 2, layout.littleEndian) : 0;
    return type == 2 || type == 3;
}

bool ExecutableHeader::hasInterpreterLine(const QByteArray& head)
{
    return head.startsWith("#!");
}

namespace {

// How env reads an option word: the options that take an argument
// ("-u NAME", "-C DIR", "-a ARG", "-P PATH") take the rest of the word or
// the next word; "-S" splits its argument into words of their own, which
// here are the words that follow already.
enum class EnvWord { Option, OptionWithArgument, SplitString, Command, EndOfOptions };

EnvWord readEnvOption(const QByteArray& word, QByteArray& attached)
{
    attached.clear();
    if (word == "--")
        return EnvWord::EndOfOptions;
    if (word.startsWith("--")) {
        const qsizetype equals = word.indexOf('=');
        const QByteArray name = word.mid(2, equals < 0 ? -1 : equals - 2);
        const auto is = [&name](const char* full) { return !name.isEmpty() && QByteArray(full).startsWith(name); };
        if (is("split-string")) {
            if (equals >= 0)
                attached = word.mid(equals + 1);
            return EnvWord::SplitString;
        }
        if (equals < 0 && (is("unset") || is("chdir") || is("argv0")))
            return EnvWord::OptionWithArgument;
        return EnvWord::Option;
    }
    // "-" alone is "-i"; a word with "=" is a setting.
    if (word == "-")
        return EnvWord::Option;
    if (!word.startsWith('-'))
        return word.contains('=') ? EnvWord::Option : EnvWord::Command;
    for (qsizetype i = 1; i < word.size(); ++i) {
        const char letter = word.at(i);
        if (letter == 'S') {
            attached = word.mid(i + 1);
            return EnvWord::SplitString;
        }
        if (letter == 'u' || letter == 'C' || letter == 'a' || letter == 'P')
            return i + 1 < word.size() ? EnvWord::Option : EnvWord::OptionWithArgument;
    }
    return EnvWord::Option;
}

}

QByteArray ExecutableHeader::interpreter(const QByteArray& head)
{
    if (!hasInterpreterLine(head))
        return QByteArray();
    qsizetype end = head.indexOf('\n');
    if (end < 0)
        end = head.size();
    // Words as the system splits the line: at blanks and tabs only, so that
    // a carriage return stays part of the name (and names no shell).
    QByteArrayList words;
    for (const QByteArray& word : head.mid(2, end - 2).split(' ')) {
        for (const QByteArray& part : word.split('\t')) {
            if (!part.isEmpty())
                words.append(part);
        }
    }
    const auto name = [](const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); };
    if (words.isEmpty())
        return QByteArray();
    if (name(words.first()) != "env")
        return name(words.first());
    // "env -S bash -e", "env LC_ALL=C sh", "env -u sh python3": the first
    // word that is neither an option, nor an option's argument, nor a
    // setting is the command.
    bool options = true;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QByteArray& word = words.at(i);
        QByteArray attached;
        const EnvWord kind = options ? readEnvOption(word, attached)
                                     : word.contains('=') ? EnvWord::Option
                                                          : EnvWord::Command;
        switch (kind) {
        case EnvWord::Command:
            return name(word);
        case EnvWord::EndOfOptions:
            options = false;
            break;
        case EnvWord::OptionWithArgument:
            ++i;
            break;
        case EnvWord::SplitString:
            // "-Sbash": the argument's first word follows at once.
            if (!attached.isEmpty())
                words.insert(i + 1, attached);
            break;
        case EnvWord::Option:
            break;
        }
    }
    return QByteArray();
}

}
