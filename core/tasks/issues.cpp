/*
 * Builds the detail rows of a failed-step question: the path overloads turn their path into text
 * and end in the text overload, which appends it.
 */
#include "core/tasks/issues.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/texts.h"

namespace OB {

AbstractIssue::~AbstractIssue() = default;

void JobIssue::addDetail(const QString& label, const QString& value)
{
    details.append({label, value});
}

void JobIssue::addDetail(const QString& label, const Path& path)
{
    // The row keeps only this display text, not the path itself.
    addDetail(label, FileNameCodec::displayText(path.toFormattedPath()));
}

void JobIssue::addDetail(const Path& path)
{
    addDetail(Texts::get(path.isDir() ? Texts::Id::Folder : Texts::Id::File), path);
}

}
