#include "casechecks.h"

#include "core/paths/filesystem.h"

#include <QFile>

#include <cstdio>
#include <filesystem>

namespace OB::Bench {

QMap<QString, qint64> treeShape(const QString& dir)
{
    QMap<QString, qint64> shape;
    std::error_code error;
    const std::filesystem::path root(QFile::encodeName(dir).toStdString());
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const QString relative =
            QFile::decodeName(QByteArray::fromStdString(it->path().lexically_relative(root).string()));
        if (it->is_symlink(error))
            shape.insert(relative, -2);
        else if (it->is_directory(error))
            shape.insert(relative, -1);
        else
            shape.insert(relative, qint64(it->file_size(error)));
    }
    if (error)
        shape.insert(QStringLiteral("<unreadable>"), -3);
    return shape;
}

QByteArray samples(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    constexpr qint64 piece = 64 * 1024;
    QByteArray result;
    for (qint64 at : {qint64(0), size / 2, qMax<qint64>(0, size - piece)}) {
        if (!file.seek(at))
            return {};
        result += file.read(piece);
    }
    return result;
}

qint64 fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s%s%s\n", what, detail.isEmpty() ? "" : ": ", qPrintable(detail));
    return -1;
}

Path dirPathOf(const QString& dir)
{
    return Path(dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/'));
}

PathInfo dirOption(const CaseOptions& options)
{
    const QString dir = options.value(QStringLiteral("dir"));
    const PathInfo info = FileSystem::getPathInfo(dirPathOf(dir));
    if (info.isNull())
        fail("no folder", dir);
    return info;
}

qint64 runFromTable(const CaseTable& table, const QString& id, const CaseOptions& options)
{
    const auto it = table.constFind(id);
    if (it == table.constEnd())
        return fail("unknown case", id);
    return (*it)(options);
}

}
