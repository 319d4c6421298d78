// Measures the project's core against the standard tools on the same data:
// one line per case with both sides' spreads, their ratio, the start-up costs
// and the peak memory.

#include "benchcase.h"
#include "benchdata.h"
#include "benchrunner.h"
#include "corecases.h"
#include "guirunner.h"
#include "projectcases.h"
#include "toolcases.h"

#include "core/tasks/core.h"
#include "gui/app/application.h"
#include "gui/app/gui.h"

#include <QCommandLineParser>
#include <QtPlugin>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// The program's widget style, which the GUI preferences apply.
Q_IMPORT_PLUGIN(PhantomStylePlugin)

using namespace OB::Bench;

namespace {

// Works from the right, so an inserted comma does not move the places still to come: 1234567
// becomes 1234,567 with i = 4, then 1,234,567 with i = 1. The loop stops above zero, so 100000
// gets no comma in front. The number must not be negative, as a minus sign would count as a digit.
QString grouped(qint64 n)
{
    QString digits = QString::number(n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

// Whole gibibytes are shown as such, all else in mebibytes rounded down: 2^30 bytes give "1 GiB",
// one and a half times that "1536 MiB", and anything below a mebibyte "0 MiB".
QString bytesText(qint64 bytes)
{
    if (bytes >= qint64(1) << 30 && bytes % (qint64(1) << 30) == 0)
        return QStringLiteral("%1 GiB").arg(bytes >> 30);
    return QStringLiteral("%1 MiB").arg(bytes >> 20);
}

// False also when either path has no readable status. runSuite() asks this to refuse a folder on
// the data's own file system; a path it cannot read passes that test, but the temporary folder
// made there then turns out invalid and is dropped.
bool sameDevice(const QString& a, const QString& b)
{
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev;
}

// The folder for the data: the system's temporary folder unless that is in
// memory, since the cases are about disks.
QString defaultDataParent()
{
    const QString temp = QDir::tempPath();
    if (QStorageInfo(temp).fileSystemType() != "tmpfs")
        return temp;
    return QStringLiteral("/var/tmp");
}

// The program that runs a case of the project: the core's own small driver
// for the core's cases, else this one.
QString programFor(const QString& id)
{
    // The order of the tests decides when an id is known to more than one driver: the core's comes
    // first. Both drivers are looked for beside this program. An id neither of them knows, which
    // includes an empty one, is run by this program itself as a child.
    if (CoreCases::supports(id))
        return QCoreApplication::applicationDirPath() + QStringLiteral("/ombrix-bench-core");
    if (ToolCases::supports(id))
        return QCoreApplication::applicationDirPath() + QStringLiteral("/ombrix-bench-tools");
    return QCoreApplication::applicationFilePath();
}

// The argument list starts with "--child" and the id, so the id is at index 1, and it alone
// selects the program. A list shorter than that gives an empty id instead of reading past the end.
Measurement runCase(const QStringList& arguments)
{
    return BenchRunner::runProject(programFor(arguments.value(1)), arguments);
}

// One option as two arguments, for example "--set" and "dir=/data/flat". As the result is a list,
// several options are joined with +, and the same key and value go unchanged to the project's side
// and to its reference.
QStringList set(const QString& key, const QString& value)
{
    return {QStringLiteral("--set"), key + QLatin1Char('=') + value};
}

// The project's side of a case, shown against `label`; `target` 0 when there is none.
BenchCase projectCase(const QString& id, const QString& title, const QString& label, double target,
                      const QStringList& projectOptions)
{
    // The common base of both kinds of case below. The label lands in the field that also names
    // the tool, so the report and the error texts need no distinction between a real tool and a
    // reference. A limit written into a title is only text for the reader: runSuite() judges by
    // the target and by extraMs.
    BenchCase c;
    c.id = id;
    c.title = title;
    c.tool = label;
    c.target = target;
    c.projectOptions = projectOptions;
    return c;
}

// A case of the project against a standard tool, both timed as whole processes.
BenchCase toolCase(const QString& id, const QString& title, const QString& tool, double target,
                   const QStringList& projectOptions, const QStringList& toolCommand)
{
    BenchCase c = projectCase(id, title, tool, target, projectOptions);
    c.toolCommand = toolCommand;
    // The start-up of the tool is measured by letting it do next to nothing: for a command that
    // begins with "cp" this is "cp --version". Cases whose tool needs another call for that, such
    // as openssl and 7z, or whose command is a shell around the tool, replace it afterwards.
    c.toolStartUp = {toolCommand.value(0), QStringLiteral("--version")};
    return c;
}

// A case of the project against another case of its own (`reference`: its id,
// then its options), both timed inside their processes.
BenchCase referenceCase(const QString& id, const QString& title, const QString& label, double target,
                        const QStringList& projectOptions, const QStringList& reference)
{
    BenchCase c = projectCase(id, title, label, target, projectOptions);
    c.referenceCase = reference;
    // The work alone is compared, so a listing or other preparation inside the child does not
    // count. Cases that want the two processes compared as a whole, such as the listing and the
    // file comparison, set the clock back to Process after this call.
    c.clock = BenchCase::Clock::Work;
    return c;
}

QList<BenchCase> makeCases(const QString& root, const QString& otherRoot, const QString& otherKind,
                           const BenchSizes& sizes)
{
    // From here on the cases are only described: the data is made by their prepare functions, when
    // a case is measured. Those functions run after this one has returned, so they capture by
    // value. The order of the list is the order of the report. Data folders below the root are
    // shared between cases by name.
    const QString flat = root + QStringLiteral("/flat");
    const QString big = root + QStringLiteral("/big.bin");
    const QString bigCopy = root + QStringLiteral("/big-equal.bin");
    const QString target = root + QStringLiteral("/target");

    // A folder that exists is taken as it is, so the first case that needs it pays for making it
    // and the others find it ready, also when a single case is run. It follows that the cases
    // sharing it may read it but must leave its content alone.
    auto makeFlat = [=] {
        return QFileInfo::exists(flat) || BenchData::makeFlatFolder(flat, sizes.listFiles);
    };
    // The last argument is the same for the second file of the comparison, which must come out
    // with equal content. The file for the move is made with another number. Like the flat folder,
    // an existing file is used again.
    auto makeBig = [=] { return QFileInfo::exists(big) || BenchData::makeBigFile(big, sizes.bigFile, 7); };
    // Cases that write start with nothing of an earlier run still to be
    // written out, so that neither side pays for the other's writing.
    auto settled = [] {
        ::sync();
        return true;
    };
    // The order matters: the old target is removed and the new one made before everything is
    // written out, so that the removal's own writes are finished too when the clock starts. The
    // first step that fails makes the whole false, and the run is reported as one that could not
    // be prepared.
    auto freshTarget = [=] { return BenchData::removeTree(target) && QDir().mkpath(target) && settled(); };
    // Settings, bookmarks and history of one run never reach the next.
    const QString config = root + QStringLiteral("/config");
    // The same folder that runSuite() puts into XDG_CONFIG_HOME for the children, so the two names
    // must stay alike. Cases whose child may write bookmarks, history or settings use this before
    // each run; otherwise the second run would start from what the first one left.
    auto freshConfig = [=] { return BenchData::removeTree(config); };

    QList<BenchCase> cases;

    // What a right run leaves, worked out once and untimed, for the checks.
    auto expectedOnce = [](std::function<QString()> work) {
        // The cache is held by a shared pointer because the returned function is copied: into the
        // check of a case, into its reference check, and with the case into the list. All copies
        // then see the one result. The optional tells "not worked out yet" from a result that is
        // an empty string.
        auto cached = std::make_shared<std::optional<QString>>();
        return [cached, work] {
            if (!cached->has_value())
                *cached = work();
            return **cached;
        };
    };
    // Turns an expected text into a check. A check returns an empty string when the run was right
    // and otherwise the message for the report: a child that says 99 where 100 is right gives:
    // answered "99", expected "100". The expected text is itself a function since the data to
    // derive it from does not exist while the cases are being described.
    auto answerIs = [](std::function<QString()> expected) {
        return [expected](const QString& answer) {
            const QString right = expected();
            return answer == right ? QString() : QStringLiteral("answered \"%1\", expected \"%2\"").arg(answer, right);
        };
    };

    // The listing against the floor of any listing, written here: the
    // kernel's entries and one status of each. Both run in the core's driver.
    BenchCase list = referenceCase(QStringLiteral("list"), QStringLiteral("list a folder of %1 files").arg(grouped(sizes.listFiles)),
                                   QStringLiteral("getdents+fstatat"), 1.3, set(QStringLiteral("dir"), flat),
                                   QStringList{QStringLiteral("listfloor")} + set(QStringLiteral("dir"), flat));
    // Both sides run in the same driver and pay the same start-up, so whole processes can be
    // compared here. The start-up is part of both figures and pulls their ratio towards 1, which
    // the target has to be read with.
    list.clock = BenchCase::Clock::Process;
    list.prepare = makeFlat;
    // Both checks hold copies of one expectation, so the folder is read for it once. That happens
    // in the first check, after the data has been made and outside the timed process.
    list.check = list.referenceCheck = answerIs(expectedOnce([=] { return listingAnswerOf(flat); }));
    list.warmUp = true;
    list.memoryMatters = true;
    cases << list;

    // The natural order against std::sort by bytes of the same names; the
    // GUI sorts again at every click on a column.
    const QString count = QString::number(sizes.listFiles);
    BenchCase sort = referenceCase(QStringLiteral("sort"), QStringLiteral("sort %1 names, natural order").arg(grouped(sizes.listFiles)),
                                   QStringLiteral("std::sort"), 3.0, set(QStringLiteral("dir"), flat),
                                   QStringList{QStringLiteral("sort")} + set(QStringLiteral("dir"), flat)
                                       + set(QStringLiteral("mode"), QStringLiteral("bytes")));
    // Both sides answer with the number of names, which shows that nothing was lost. The order
    // itself is checked inside the child after its clock has stopped, and only for the natural
    // order. The clock stays at the work, so the listing that both sides need first does not blur
    // the comparison.
    sort.prepare = makeFlat;
    sort.check = sort.referenceCheck = answerIs([count] { return count; });
    sort.warmUp = true;
    cases << sort;

    BenchCase checksum = toolCase(QStringLiteral("checksum"), QStringLiteral("SHA-256 of a %1 file").arg(bytesText(sizes.bigFile)),
                                  QStringLiteral("openssl dgst"), 1.05, set(QStringLiteral("file"), big),
                                  {QStringLiteral("openssl"), QStringLiteral("dgst"), QStringLiteral("-sha256"), big});
    // Here the version is asked for with a subcommand, not with the option that toolCase()
    // assumes.
    checksum.toolStartUp = {QStringLiteral("openssl"), QStringLiteral("version")};
    checksum.prepare = makeBig;
    checksum.check = answerIs(expectedOnce([=] { return sha256Of(big); }));
    checksum.warmUp = true;
    cases << checksum;

    // The comparison against both files read once, side by side.
    const QStringList bothFiles = set(QStringLiteral("file"), big) + set(QStringLiteral("file2"), bigCopy);
    BenchCase compare = referenceCase(QStringLiteral("compare"),
                                      QStringLiteral("compare two equal %1 files").arg(bytesText(sizes.bigFile)),
                                      QStringLiteral("reading both"), 1.1, bothFiles,
                                      QStringList{QStringLiteral("readboth")} + bothFiles);
    compare.clock = BenchCase::Clock::Process;
    // The two files are tested for separately, so a big file left by the checksum or copy case is
    // used again and only its twin is made. Equal size and equal last argument give the equal
    // content that both sides must report.
    compare.prepare = [=] {
        return makeBig() && (QFileInfo::exists(bigCopy) || BenchData::makeBigFile(bigCopy, sizes.bigFile, 7));
    };
    compare.check = compare.referenceCheck = answerIs([] { return QStringLiteral("equal"); });
    compare.warmUp = true;
    cases << compare;

    const QString tree = root + QStringLiteral("/small-files");
    // Folders hold one hundred items: ask for enough items to get the files.
    const int smallTreeItems = sizes.smallFiles + sizes.smallFiles / 99 + 1;
    BenchCase copy = toolCase(QStringLiteral("copy"), QStringLiteral("copy one %1 file").arg(bytesText(sizes.bigFile)),
                              QStringLiteral("cp"), 1.0,
                              set(QStringLiteral("source"), big) + set(QStringLiteral("target"), target),
                              {QStringLiteral("cp"), big, target + QLatin1Char('/')});
    // Only the source is made once; the target is emptied before every run of either side, as both
    // write the same file name into it. Without that the second side would overwrite a file
    // instead of creating one, which is different work.
    copy.prepare = makeBig;
    copy.beforeRun = freshTarget;
    // A copy gives no answer to compare, so the argument is ignored and the disk is looked at
    // instead. The last argument leaves permissions and times out of the comparison for this case;
    // the tree below has them compared.
    copy.check = [=](const QString&) { return sameTree(big, target + QStringLiteral("/big.bin"), false); };
    cases << copy;

    // The project keeps modes and times of every copy: the tool is asked to
    // do the same, and the check sees both kept (the tree has many of each).
    BenchCase copyTree = toolCase(QStringLiteral("copytree"),
                                  QStringLiteral("copy a tree of %1 small files").arg(grouped(sizes.smallFiles)),
                                  QStringLiteral("cp -r --preserve"), 1.2,
                                  set(QStringLiteral("source"), tree) + set(QStringLiteral("target"), target),
                                  {QStringLiteral("cp"), QStringLiteral("-r"), QStringLiteral("--preserve=mode,timestamps"),
                                   tree, target + QLatin1Char('/')});
    // The count asked for includes the folders: for 9,900 files it is 9,900 + 100 + 1 = 10,001
    // items. Modes and times are varied after the whole tree has been written, as writing more
    // into it would change times again. An existing tree is used as it stands.
    copyTree.prepare = [=] {
        return QFileInfo::exists(tree)
            || (BenchData::makeTree(tree, smallTreeItems, 4096) && BenchData::varyModesAndTimes(tree));
    };
    copyTree.beforeRun = freshTarget;
    copyTree.check = [=](const QString&) { return sameTree(tree, target + QStringLiteral("/small-files"), true); };
    cases << copyTree;

    // The same copy handed to the task monitor as the user starts it, against
    // the copy alone: what the monitor and its dialog cost.
    BenchCase monitored = referenceCase(QStringLiteral("copymonitor"),
                                        QStringLiteral("copy a tree of %1 small files through the task monitor")
                                            .arg(grouped(sizes.smallFiles)),
                                        QStringLiteral("no GUI"), 1.1, copyTree.projectOptions,
                                        QStringList{QStringLiteral("copytree")} + copyTree.projectOptions);
    // Everything but the way of starting the copy is taken over from the case above: the options,
    // the tree, the emptied target and the check. The ratio of the two then shows the cost of the
    // monitor alone. The reference is the project's own copy in the core's driver, so its result
    // is checked too.
    monitored.prepare = copyTree.prepare;
    monitored.beforeRun = freshTarget;
    monitored.check = monitored.referenceCheck = copyTree.check;
    cases << monitored;

    const QString moving = root + QStringLiteral("/moving.bin");
    const QString moved = otherRoot + QStringLiteral("/moving.bin");
    BenchCase move = toolCase(QStringLiteral("move"),
                              QStringLiteral("move a %1 file to %2").arg(bytesText(sizes.bigFile), otherKind),
                              QStringLiteral("mv"), 0,
                              set(QStringLiteral("source"), moving) + set(QStringLiteral("target"), otherRoot),
                              {QStringLiteral("mv"), moving, otherRoot + QLatin1Char('/')});
    // The moved file is compared with a copy made once beside the source.
    const QString movingCopy = root + QStringLiteral("/moving-copy.bin");
    // Both files are written with the same last argument and so have the same content. The second
    // is needed because after a move there is no source left to compare with. They are made
    // without asking whether they exist, which happens once for the case, not for each run.
    move.prepare = [=] {
        return BenchData::makeBigFile(moving, sizes.bigFile, 11) && BenchData::makeBigFile(movingCopy, sizes.bigFile, 11);
    };
    move.beforeRun = settled;
    move.check = [=](const QString&) {
        // A move has two halves to prove: the source must be gone, and what arrived must equal the
        // copy kept aside. Looking at the target alone would also accept a plain copy.
        return QFileInfo::exists(moving) ? QStringLiteral("the moved file is still at its source")
                                         : sameTree(movingCopy, moved, false);
    };
    // Back to where it came from, untimed.
    move.afterRun = [=] {
        // The source counts as restored when it is still in place, which is so after a run that
        // failed before moving it. Otherwise the file is moved back with the tool, whichever side
        // moved it away. The next run then finds the same starting point, and the other file
        // system has its space free again.
        return QFileInfo::exists(moving)
            || BenchRunner::runTool({QStringLiteral("mv"), moved, moving}).ok();
    };
    // Without a second file system the paths above are built from an empty prefix and mean
    // nothing. They are not used: a case with this text is reported and skipped before its prepare
    // function is called.
    if (otherRoot.isEmpty())
        move.unavailable = QStringLiteral("no second file system (give one with --other-dir)");
    cases << move;

    const QString doomed = root + QStringLiteral("/doomed");
    BenchCase remove = toolCase(QStringLiteral("delete"), QStringLiteral("delete a tree of %1 items").arg(grouped(sizes.treeItems)),
                                QStringLiteral("rm -rf"), 1.2, set(QStringLiteral("source"), doomed),
                                {QStringLiteral("rm"), QStringLiteral("-rf"), doomed});
    // Empty files: with online discard, freeing file data costs the disk
    // seconds that vary from run to run and say nothing of either side.
    remove.beforeRun = [=] {
        // Each run destroys its data, so the tree is built anew for either side, after removing
        // what a failed run may have left. The final write-out keeps the disk from still being
        // busy with the new tree while its deletion is timed.
        return BenchData::removeTree(doomed) && BenchData::makeTree(doomed, sizes.treeItems, 0) && settled();
    };
    remove.check = [=](const QString&) {
        return QFileInfo::exists(doomed) ? QStringLiteral("the tree is still there") : QString();
    };
    // The check above is applied to the project's side alone, as a tool gives no answer to judge.
    // This test runs after both, so it is also what notices a tree that rm did not remove.
    remove.afterRun = [=] { return !QFileInfo::exists(doomed); };
    cases << remove;

    // Start-up removes the temporary folders of dead instances: one that holds
    // many files, and many small ones. The common folder lies in a temporary
    // folder of the case's own.
    const QString staleTmp = root + QStringLiteral("/stale-tmp");
    const QString staleCommon = staleTmp + QStringLiteral("/ombrix-%1").arg(::geteuid());
    const QString staleBig = staleCommon + QStringLiteral("/2026-01-01-000001");
    QStringList staleSmall;
    // The number is padded with zeros to six places, so i = 7 ends in 000007 and all names have
    // the same length. The list serves twice: beforeRun makes these folders, and the tool gets
    // each of them as an argument of its own.
    for (int i = 0; i < sizes.staleFolders; ++i)
        staleSmall << staleCommon + QStringLiteral("/2026-01-02-%1").arg(i, 6, 10, QLatin1Char('0'));
    // Starts from nothing, so that neither leftovers of a failed run nor folders of the other of
    // these two cases are cleaned up along with the measured ones. The common folder is given to
    // its owner alone, with no rights for group or others.
    const auto makeStaleCommon = [=] {
        return BenchData::removeTree(staleTmp) && QDir().mkpath(staleCommon)
            && QFile::setPermissions(staleCommon, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    BenchCase staleOne = toolCase(QStringLiteral("staletemp"),
                                  QStringLiteral("clean up a dead instance's folder of %1 files").arg(grouped(sizes.smallFiles)),
                                  QStringLiteral("rm -rf"), 1.5,
                                  set(QStringLiteral("tmp"), staleTmp) + set(QStringLiteral("folders"), QStringLiteral("1")),
                                  {QStringLiteral("rm"), QStringLiteral("-rf"), staleBig});
    staleOne.beforeRun = [=] {
        return makeStaleCommon() && BenchData::makeFlatFolder(staleBig, sizes.smallFiles) && settled();
    };
    // The common folder itself may stay, but nothing may be left in it. The test therefore looks
    // at the content of the folder and not at the one stale folder by name, which lets the next
    // case use the same check for its many folders.
    staleOne.check = [=](const QString&) {
        return QDir(staleCommon).isEmpty() ? QString() : QStringLiteral("stale folders are left");
    };
    staleOne.afterRun = [=] { return !QFileInfo::exists(staleBig); };
    cases << staleOne;

    BenchCase staleMany = toolCase(QStringLiteral("staletemps"),
                                   QStringLiteral("clean up %1 small folders of dead instances").arg(grouped(sizes.staleFolders)),
                                   QStringLiteral("rm -rf"), 0,
                                   set(QStringLiteral("tmp"), staleTmp)
                                       + set(QStringLiteral("folders"), QString::number(sizes.staleFolders)),
                                   QStringList{QStringLiteral("rm"), QStringLiteral("-rf")} + staleSmall);
    // Every folder gets five files, and all of them are made again for each run of each side, as a
    // run removes them. The first folder that cannot be made ends the attempt, and the run is
    // reported as not prepared instead of timing a smaller job.
    staleMany.beforeRun = [=] {
        if (!makeStaleCommon())
            return false;
        for (const QString& dir : staleSmall) {
            if (!BenchData::makeFlatFolder(dir, 5))
                return false;
        }
        return settled();
    };
    staleMany.check = staleOne.check;
    // Runs after the tool too, where the check is not applied. Comparing against an empty common
    // folder covers all the small folders in one test.
    staleMany.afterRun = [=] { return QDir(staleCommon).isEmpty(); };
    cases << staleMany;

    const QString archive = root + QStringLiteral("/listing.7z");
    BenchCase archiveList = toolCase(QStringLiteral("archive"),
                                     QStringLiteral("list an archive of %1 entries").arg(grouped(sizes.listFiles)),
                                     QStringLiteral("7z l -slt"), 1.1,
                                     set(QStringLiteral("file"), archive),
                                     {QStringLiteral("7z"), QStringLiteral("l"), QStringLiteral("-slt"), archive});
    // The archiver prints its help when called without a command.
    archiveList.toolStartUp = {QStringLiteral("7z")};
    archiveList.memoryMatters = true;
    // The flat folder comes first, since the archive is made from it. The entries are stored
    // without compression: the listing reads the names and sizes, so time spent on compressing the
    // content would only make the preparation longer. An archive that exists is used again.
    archiveList.prepare = [=] {
        return makeFlat()
            && (QFileInfo::exists(archive)
                || BenchRunner::runTool({QStringLiteral("7z"), QStringLiteral("a"), QStringLiteral("-bd"),
                                         QStringLiteral("-mx=0"), archive, flat}).ok());
    };
    archiveList.check = answerIs([count] { return count; });
    archiveList.warmUp = true;
    cases << archiveList;

    // The GUI-wait cases: the project's figure is the GUI thread's longest
    // stall while it does the work, against the archiver's whole process.
    const auto guiWait = [](BenchCase& c) {
        // With this clock the project's side gives the time its child reports, here a stall, while
        // a tool reports no time of its own and measure() falls back to its whole process. The
        // check asks for "done" because a stall proves nothing alone: a child that did no work
        // would show the shortest wait of all.
        c.clock = BenchCase::Clock::Work;
        c.check = [](const QString& answer) {
            return answer == QLatin1String("done") ? QString() : QStringLiteral("the work was not done: ") + answer;
        };
    };
    const QString bigZip = root + QStringLiteral("/target.zip");
    const QString zipSource = root + QStringLiteral("/zipsource");
    BenchCase targetZip = toolCase(QStringLiteral("targetzip"),
                                   QStringLiteral("GUI wait: target folder inside a 50 MB zip"),
                                   QStringLiteral("7z l -slt"), 1.2, set(QStringLiteral("file"), bigZip),
                                   {QStringLiteral("7z"), QStringLiteral("l"), QStringLiteral("-slt"), bigZip});
    targetZip.toolStartUp = {QStringLiteral("7z")};
    // The zip stays and the folder it was packed from goes, so only one copy of the 50 MB is kept.
    // The steps are chained in the order they depend on each other, and the source is removed only
    // after the archiver has reported success.
    targetZip.prepare = [=] {
        if (QFileInfo::exists(bigZip))
            return true;
        return QDir().mkpath(zipSource + QStringLiteral("/inner"))
            && BenchData::makeBigFile(zipSource + QStringLiteral("/inner/data.bin"), 50 * 1024 * 1024, 5)
            && BenchRunner::runTool({QStringLiteral("7z"), QStringLiteral("a"), QStringLiteral("-bd"),
                                     QStringLiteral("-tzip"), QStringLiteral("-mx=0"), bigZip,
                                     zipSource + QStringLiteral("/inner")})
                   .ok()
            && BenchData::removeTree(zipSource);
    };
    targetZip.warmUp = true;
    guiWait(targetZip);
    cases << targetZip;

    // The extract dialog lists the same zip on the GUI thread for its summary.
    BenchCase extractZip = toolCase(QStringLiteral("extractzip"),
                                    QStringLiteral("GUI wait: extract dialog's summary of a 50 MB zip"),
                                    QStringLiteral("7z l -slt"), 1.2, set(QStringLiteral("file"), bigZip),
                                    {QStringLiteral("7z"), QStringLiteral("l"), QStringLiteral("-slt"), bigZip});
    extractZip.toolStartUp = {QStringLiteral("7z")};
    // The same function as above, so either case can be run alone with --case: whichever comes
    // first makes the zip and the other finds it.
    extractZip.prepare = targetZip.prepare;
    extractZip.warmUp = true;
    guiWait(extractZip);
    cases << extractZip;


    // A folder made inside the 50 MB zip (a copy of it each run) and a step
    // back into a folder of the archive of 100,000 entries after it changed:
    // the GUI thread's longest wait against the archiver's listing.
    const QString mkdirZip = root + QStringLiteral("/mkdir.zip");
    BenchCase archiveMkdir = toolCase(QStringLiteral("archivemkdir"),
                                      QStringLiteral("GUI wait: make a folder inside a 50 MB zip (limit 100 ms)"),
                                      QStringLiteral("7z l -slt"), 0,
                                      set(QStringLiteral("file"), mkdirZip) + set(QStringLiteral("mode"), QStringLiteral("mkdir")),
                                      {QStringLiteral("7z"), QStringLiteral("l"), QStringLiteral("-slt"), bigZip});
    archiveMkdir.toolStartUp = {QStringLiteral("7z")};
    archiveMkdir.noRatio = QStringLiteral("the longest GUI wait, the archiver's listing for scale");
    archiveMkdir.prepare = targetZip.prepare;
    // A run changes the zip, so it works on a copy and the original stays fit for the other cases.
    // The old copy must go first because QFile::copy does not overwrite a file. The result of the
    // removal is not looked at: before the first run there is nothing to remove, and a file that
    // stays makes the copy fail.
    archiveMkdir.beforeRun = [=] {
        QFile::remove(mkdirZip);
        return QFile::copy(bigZip, mkdirZip) && settled();
    };
    guiWait(archiveMkdir);
    cases << archiveMkdir;

    BenchCase poll = referenceCase(QStringLiteral("poll"),
                                   QStringLiteral("poll an unchanged folder of %1 files").arg(grouped(sizes.listFiles)),
                                   QStringLiteral("listing"), 1.5, set(QStringLiteral("dir"), flat),
                                   QStringList{QStringLiteral("list")} + set(QStringLiteral("dir"), flat));
    poll.prepare = makeFlat;
    poll.warmUp = true;
    cases << poll;

    // One check of the archive member write-back against reading the status
    // of the same files.
    const QString watched = QString::number(std::min(1000, sizes.listFiles));
    // The number of files is a thousand, or all of them when the flat folder holds fewer, so that
    // the child is not asked for files that are not there. The reference gets the same options and
    // one more, which selects the bare loop in the same case.
    const QStringList writeBackOptions = set(QStringLiteral("dir"), flat) + set(QStringLiteral("files"), watched);
    BenchCase writeBack = referenceCase(QStringLiteral("writeback"),
                                        QStringLiteral("check %1 files extracted for editing").arg(watched),
                                        QStringLiteral("stat loop"), 2.0, writeBackOptions,
                                        QStringList{QStringLiteral("writeback")} + writeBackOptions
                                            + set(QStringLiteral("bare"), QStringLiteral("1")));
    writeBack.prepare = makeFlat;
    writeBack.warmUp = true;
    cases << writeBack;

    // Opening a member of an archive extracts it on the GUI thread: the line is that stall.
    const QString memberZip = root + QStringLiteral("/member.zip");
    const QString memberOut = root + QStringLiteral("/member-out");
    // The member is extracted into the same folder at every run. The option -y answers the
    // archiver's question about overwriting it, which would otherwise wait for input from the
    // second run on. The folder follows -o directly, as 7z wants it without a space.
    BenchCase openMember = toolCase(QStringLiteral("openmember"), QStringLiteral("GUI wait: open a 10 MB member of a zip"),
                                    QStringLiteral("7z x"), 1.2, set(QStringLiteral("file"), memberZip),
                                    {QStringLiteral("7z"), QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-bd"),
                                     QStringLiteral("-o") + memberOut, memberZip, QStringLiteral("member.bin")});
    openMember.toolStartUp = {QStringLiteral("7z")};
    openMember.prepare = [=] {
        if (QFileInfo::exists(memberZip))
            return true;
        const QString source = root + QStringLiteral("/member-source");
        return QDir().mkpath(source) && BenchData::makeBigFile(source + QStringLiteral("/member.bin"), 10 * 1024 * 1024, 9)
            && BenchRunner::runTool({QStringLiteral("7z"), QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-tzip"),
                                     QStringLiteral("-mx=1"), memberZip, source + QStringLiteral("/member.bin")})
                   .ok()
            && BenchData::removeTree(source);
    };
    guiWait(openMember);
    cases << openMember;

    // The search and duplicates tools over trees of as many files.
    const QString texts = root + QStringLiteral("/texts");
    constexpr int textMatchEvery = 97;
    auto makeTexts = [=] { return QFileInfo::exists(texts) || BenchData::makeTextTree(texts, sizes.treeItems, textMatchEvery); };
    BenchCase findFiles = toolCase(QStringLiteral("findfiles"),
                                   QStringLiteral("find files by name in a tree of %1 files").arg(grouped(sizes.treeItems)),
                                   QStringLiteral("find -name"), 1.5,
                                   set(QStringLiteral("dir"), texts) + set(QStringLiteral("name"), QStringLiteral("*7.txt")),
                                   {QStringLiteral("find"), texts, QStringLiteral("-name"), QStringLiteral("*7.txt")});
    // No tool gives the expected number; it is counted from the shape of the tree, worked out with
    // the standard library. The keys are relative paths, and a path ends in "7.txt" exactly when
    // its last part matches the pattern "*7.txt", so the two ways of counting agree.
    findFiles.prepare = makeTexts;
    findFiles.check = answerIs(expectedOnce([=] {
        qint64 found = 0;
        for (const QString& name : treeShape(texts).keys())
            found += name.endsWith(QLatin1String("7.txt")) ? 1 : 0;
        return QStringLiteral("%1 files").arg(found);
    }));
    findFiles.warmUp = true;
    cases << findFiles;

    BenchCase findText = toolCase(QStringLiteral("findtext"),
                                  QStringLiteral("find text in a tree of %1 files").arg(grouped(sizes.treeItems)),
                                  QStringLiteral("grep -rl"), 2.0,
                                  set(QStringLiteral("dir"), texts) + set(QStringLiteral("text"), QStringLiteral("needle")),
                                  {QStringLiteral("grep"), QStringLiteral("-rl"), QStringLiteral("needle"), texts});
    findText.prepare = makeTexts;
    // The number of matches follows from how the tree was made and needs no search: one file in
    // 97, the first included, rounded up. For 10,000 files this is (10,000 + 96) / 97 = 104, where
    // plain division would give 103 and lose the last, incomplete group.
    findText.check = answerIs([=] {
        return QStringLiteral("%1 files").arg((sizes.treeItems + textMatchEvery - 1) / textMatchEvery);
    });
    findText.warmUp = true;
    cases << findText;

    const QString sameSizes = root + QStringLiteral("/same-sizes");
    // The folder is passed as an argument that the script sees as $0, so it is not pasted into the
    // script and needs no quoting for the shell. Names travel between find and xargs with a zero
    // byte after each, so spaces in them do no harm. The tool hashes every file, whereas the
    // project's side must also form the groups.
    BenchCase duplicates = toolCase(QStringLiteral("duplicates"),
                                    QStringLiteral("duplicates by content, %1 files of 4 sizes").arg(grouped(sizes.treeItems)),
                                    QStringLiteral("md5sum"), 2.0, set(QStringLiteral("dir"), sameSizes),
                                    {QStringLiteral("sh"), QStringLiteral("-c"),
                                     QStringLiteral("find \"$0\" -type f -print0 | xargs -0 md5sum"), sameSizes});
    // The command begins with the shell, so the start-up that toolCase() derived would be that of
    // sh and not of the program that does the work.
    duplicates.toolStartUp = {QStringLiteral("md5sum"), QStringLiteral("--version")};
    duplicates.prepare = [=] { return QFileInfo::exists(sameSizes) || BenchData::makeDuplicatesTree(sameSizes, sizes.treeItems); };
    duplicates.check = answerIs(expectedOnce([=] { return duplicatesAnswerOf(sameSizes); }));
    duplicates.warmUp = true;
    cases << duplicates;

    const int duplicateRows = std::min(60000, sizes.treeItems);
    // The reference is the same case with a tenth of the rows: with 60,000 rows it has 6,000,
    // which is also the number of rows the title says are removed. There is no target and no
    // ratio; the two waits are printed side by side to show how the cost grows.
    BenchCase dupRemove = referenceCase(QStringLiteral("dupremove"),
                                        QStringLiteral("GUI wait: remove %1 of %2 duplicate rows (limit 100 ms)")
                                            .arg(grouped(duplicateRows / 10), grouped(duplicateRows)),
                                        QStringLiteral("a tenth"), 0, set(QStringLiteral("rows"), QString::number(duplicateRows)),
                                        QStringList{QStringLiteral("dupremove")}
                                            + set(QStringLiteral("rows"), QString::number(duplicateRows / 10)));
    dupRemove.noRatio = QStringLiteral("the longest GUI wait, a tenth of the rows for scale");
    dupRemove.warmUp = true;
    cases << dupRemove;

    const QString counted = root + QStringLiteral("/counted");
    BenchCase content = toolCase(QStringLiteral("content"),
                                 QStringLiteral("content of a tree of %1 items").arg(grouped(sizes.treeItems)),
                                 QStringLiteral("du -s"), 1.3, set(QStringLiteral("dir"), counted),
                                 {QStringLiteral("du"), QStringLiteral("-s"), QStringLiteral("--apparent-size"), counted});
    // The files have content here, unlike in the case that deletes, because the sum of the sizes
    // is part of the answer. The folder counts itself in the expected answer as it does in the
    // child's.
    content.prepare = [=] { return QFileInfo::exists(counted) || BenchData::makeTree(counted, sizes.treeItems, 1024); };
    content.check = answerIs(expectedOnce([=] { return contentAnswerOf(counted); }));
    content.warmUp = true;
    cases << content;

    // The information of a tree's folder closed while its content is counted,
    // against listing the folder: the count stops within one listing.
    const QString infoTree = root + QStringLiteral("/info-tree");
    const int infoItems = 2 * sizes.treeItems;
    BenchCase infoClose = referenceCase(QStringLiteral("infoclose"),
                                        QStringLiteral("close information while counting %1 items").arg(grouped(infoItems)),
                                        QStringLiteral("listing"), 1.0, set(QStringLiteral("dir"), infoTree),
                                        QStringList{QStringLiteral("list")} + set(QStringLiteral("dir"), infoTree));
    infoClose.prepare = [=] { return QFileInfo::exists(infoTree) || BenchData::makeTree(infoTree, infoItems, 1024); };
    infoClose.warmUp = true;
    cases << infoClose;

    // System icons come from the desktop's icon theme; the cases use the
    // system's Adwaita, as a desktop without its own settings shows.
    const QString iconTheme = QStringLiteral("Adwaita");
    // Looks for the theme's index file in the system's data folders. Without the theme the two
    // icon cases below are marked as unavailable, so a machine that lacks it gets a line saying so
    // and not a failed benchmark.
    const bool hasIconTheme =
        !QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("icons/Adwaita/index.theme")).isEmpty();
    const QString iconDir = root + QStringLiteral("/icons");
    const QString iconRows = QStringLiteral("60");
    const QStringList iconOptions = set(QStringLiteral("theme"), iconTheme) + set(QStringLiteral("rows"), iconRows);
    const QString newTypes = iconDir + QStringLiteral("/new types");
    const QString oneType = iconDir + QStringLiteral("/one type");
    BenchCase icons = referenceCase(QStringLiteral("icons"), QStringLiteral("exact icons of %1 rows of new types").arg(iconRows),
                                    QStringLiteral("one type"), 5.0, iconOptions + set(QStringLiteral("dir"), newTypes),
                                    QStringList{QStringLiteral("icons")} + iconOptions + set(QStringLiteral("dir"), oneType));
    // One folder holds files of different types and the other as many of a single type. Both sides
    // therefore ask for the same number of icons and must give the same answer, and the ratio
    // shows what a new type costs over one already known.
    icons.prepare = [=] {
        return QFileInfo::exists(iconDir)
            || (BenchData::makeTypedFiles(newTypes, iconRows.toInt(), true)
                && BenchData::makeTypedFiles(oneType, iconRows.toInt(), false));
    };
    icons.check = icons.referenceCheck = answerIs([=] { return QStringLiteral("%1 exact icons").arg(iconRows); });
    icons.warmUp = true;
    if (!hasIconTheme)
        icons.unavailable = QStringLiteral("no Adwaita icon theme");
    cases << icons;

    const QString lockDir = root + QStringLiteral("/icon-lock");
    const QStringList lockOptions = set(QStringLiteral("dir"), lockDir) + set(QStringLiteral("theme"), iconTheme)
        + set(QStringLiteral("asks"), QStringLiteral("500"));
    // The two sides share folder, theme and number of asks and differ in the number of threads, 8
    // against 0. What the project's side takes longer is then the price of the other threads
    // asking at the same time.
    BenchCase iconLock = referenceCase(QStringLiteral("iconlock"), QStringLiteral("GUI ask for an icon, 8 threads (limit 20 ms)"),
                                       QStringLiteral("alone"), 0,
                                       lockOptions + set(QStringLiteral("threads"), QStringLiteral("8")),
                                       QStringList{QStringLiteral("iconlock")} + lockOptions
                                           + set(QStringLiteral("threads"), QStringLiteral("0")));
    iconLock.prepare = [=] { return QDir().mkpath(lockDir); };
    iconLock.warmUp = true;
    if (!hasIconTheme)
        iconLock.unavailable = QStringLiteral("no Adwaita icon theme");
    cases << iconLock;

    // The viewport's thumbnails asked again at each paint, against a cache
    // that holds only them.
    const QStringList paints = set(QStringLiteral("paints"), QStringLiteral("20000"));
    // The number of paints is the same on both sides and only the size of the cache differs, 1000
    // entries against 10. A lookup whose cost does not depend on the number of entries gives a
    // ratio near 1; one that walks through the entries would show up as a large one.
    BenchCase thumbnails = referenceCase(QStringLiteral("thumbcache"), QStringLiteral("paint cached thumbnails, 1000 entries"),
                                         QStringLiteral("10 entries"), 1.5,
                                         set(QStringLiteral("entries"), QStringLiteral("1000")) + paints,
                                         QStringList{QStringLiteral("thumbcache")}
                                             + set(QStringLiteral("entries"), QStringLiteral("10")) + paints);
    thumbnails.warmUp = true;
    cases << thumbnails;

    // One screen of thumbnails of photos as a camera makes them, against
    // reading the same pictures at the size one after the other.
    const QString photos = root + QStringLiteral("/photos");
    // Used for making the photos and for the option of the child. The title of the case has the
    // number written out, so the two must be changed together.
    const QString photoCount = QStringLiteral("48");
    const QStringList photoOptions = set(QStringLiteral("dir"), photos) + set(QStringLiteral("photos"), photoCount);
    // The size in the title is width times height in millions with one decimal: 4000 by 3000 gives
    // 12.0. The product is formed in 64 bits. What matters here is the peak memory, printed for
    // both sides; without a target, the ratio of the times is shown but not judged.
    BenchCase thumbnailMemory =
        referenceCase(QStringLiteral("thumbmemory"),
                      QStringLiteral("thumbnails of 48 %1 MP photos")
                          .arg(qint64(sizes.photoWidth) * sizes.photoHeight / 1000000.0, 0, 'f', 1),
                      QStringLiteral("bare reads"), 0, photoOptions,
                      QStringList{QStringLiteral("thumbmemory")} + photoOptions
                          + set(QStringLiteral("mode"), QStringLiteral("bare")));
    thumbnailMemory.memoryMatters = true;
    thumbnailMemory.prepare = [=] {
        return QFileInfo::exists(photos) || BenchData::makePhotos(photos, photoCount.toInt(), sizes.photoWidth, sizes.photoHeight);
    };
    thumbnailMemory.warmUp = true;
    cases << thumbnailMemory;

    // A keystroke in a path edit against a bare listing of the folder it lists.
    const QString entries = root + QStringLiteral("/entries");
    const QStringList bareListing = QStringList{QStringLiteral("pathkey")} + set(QStringLiteral("dir"), entries)
        + set(QStringLiteral("mode"), QStringLiteral("bare"));
    auto makeEntries = [=] { return QFileInfo::exists(entries) || BenchData::makeFlatFolder(entries, sizes.listFiles, 10); };
    // Builds the cases that type into an edit over the same folder. They share the folder, the
    // fresh configuration and one reference, the bare listing, so their figures can be compared
    // with each other too. Options in "more" are added for the project's side only. A case that
    // needs further data replaces prepare afterwards.
    auto keystroke = [=](const QString& id, const QString& title, double target, const QString& mode,
                         const QStringList& more) {
        BenchCase c = referenceCase(id, title, QStringLiteral("listing"), target,
                                    set(QStringLiteral("dir"), entries) + set(QStringLiteral("mode"), mode) + more,
                                    bareListing);
        c.prepare = makeEntries;
        c.beforeRun = freshConfig;
        c.warmUp = true;
        return c;
    };
    cases << keystroke(QStringLiteral("pathkey"),
                       QStringLiteral("path completion key, %1 entries").arg(grouped(sizes.listFiles)), 1.2,
                       QStringLiteral("path"), {});
    // The report says how often the keystroke listed the folder.
    cases << keystroke(QStringLiteral("termkey"),
                       QStringLiteral("term completion key, %1 entries").arg(grouped(sizes.listFiles)), 0,
                       QStringLiteral("term"), {});
    BenchCase bookmarkKey = keystroke(
        QStringLiteral("bookmarkkey"), QStringLiteral("term key, %1 bookmarks and history items").arg(grouped(sizes.bookmarks)),
        0, QStringLiteral("term"), set(QStringLiteral("bookmarks"), QString::number(sizes.bookmarks)));
    // A limit as a difference, not as a ratio: the key may take 20 ms longer than the bare
    // listing. With medians of 45 ms and 30 ms the case passes at 15 ms more, whatever the ratio
    // is.
    bookmarkKey.extraMs = 20;
    cases << bookmarkKey;
    // A path typed inside an archive of as many entries, its listing not yet
    // cached: the GUI thread's longest wait, the bare listing for scale.
    const QString entriesArchive = root + QStringLiteral("/entries.7z");
    BenchCase archiveKey = keystroke(QStringLiteral("archivekey"),
                                     QStringLiteral("GUI wait: path key inside an archive of %1 entries (limit 100 ms)")
                                         .arg(grouped(sizes.listFiles)),
                                     0, QStringLiteral("archive"), set(QStringLiteral("file"), entriesArchive));
    archiveKey.noRatio = QStringLiteral("the longest GUI wait, a listing for scale");
    // Replaces the function set by keystroke(), so it must make the folder itself before it packs
    // it. The reference still lists that folder on disk, while the project's side works inside the
    // archive.
    archiveKey.prepare = [=] {
        return makeEntries()
            && (QFileInfo::exists(entriesArchive)
                || BenchRunner::runTool({QStringLiteral("7z"), QStringLiteral("a"), QStringLiteral("-bd"),
                                         QStringLiteral("-mx=0"), entriesArchive, entries}).ok());
    };
    cases << archiveKey;
    // The folder option is a plain name here and no path on disk: the archiver stored the folder
    // under its last name, so "entries" is where its files lie inside the archive.
    BenchCase archiveBack = toolCase(QStringLiteral("archiveback"),
                                     QStringLiteral("GUI wait: back into an archive of %1 entries that changed (limit 100 ms)")
                                         .arg(grouped(sizes.listFiles)),
                                     QStringLiteral("7z l -slt"), 0,
                                     set(QStringLiteral("file"), entriesArchive) + set(QStringLiteral("dir"), QStringLiteral("entries"))
                                         + set(QStringLiteral("mode"), QStringLiteral("back")),
                                     {QStringLiteral("7z"), QStringLiteral("l"), QStringLiteral("-slt"), entriesArchive});
    archiveBack.toolStartUp = {QStringLiteral("7z")};
    archiveBack.noRatio = QStringLiteral("the longest GUI wait, the archiver's listing for scale");
    archiveBack.prepare = archiveKey.prepare;
    guiWait(archiveBack);
    cases << archiveBack;

    // The model of a panel showing the flat folder: the user's keystrokes,
    // selections and paints; and a folder with subfolders among its files,
    // whose sizes arrive one by one. Each against the floor of its work.
    auto panelCase = [=](const QString& id, const QString& title, const QString& label, double target,
                         const QStringList& options, const QStringList& referenceOptions) {
        // The reference is the same case id with other options, so both sides run in the same
        // program and differ only by the mode, the folder or the like. The flat folder is made by
        // default; cases about another folder must replace prepare.
        BenchCase c = referenceCase(id, title, label, target, options, QStringList{id} + referenceOptions);
        c.prepare = makeFlat;
        c.warmUp = true;
        return c;
    };
    const QStringList flatOptions = set(QStringLiteral("dir"), flat);
    cases << panelCase(QStringLiteral("quickfilter"),
                       QStringLiteral("quick-filter keystroke, %1 rows (limit 100 ms)").arg(grouped(sizes.listFiles)),
                       QStringLiteral("bare names"), 0, flatOptions,
                       flatOptions + set(QStringLiteral("mode"), QStringLiteral("bare")));

    cases << panelCase(QStringLiteral("filtercount"),
                       QStringLiteral("filter candidates of %1 entries (GUI wait limit 100 ms)")
                           .arg(grouped(sizes.listFiles)),
                       QStringLiteral("the count on the GUI thread"), 1.2, flatOptions,
                       flatOptions + set(QStringLiteral("mode"), QStringLiteral("bare")));

    cases << panelCase(QStringLiteral("panelopen"),
                       QStringLiteral("open a panel on %1 entries, to the first paint").arg(grouped(sizes.listFiles)),
                       QStringLiteral("listing data"), 1.5, flatOptions,
                       flatOptions + set(QStringLiteral("mode"), QStringLiteral("data")));

    const QString withFolders = root + QStringLiteral("/with-folders");
    // One row in fifty is a folder, with 2,000 as the upper limit: 10,000 rows have 200
    // subfolders, 100,000 have 2,000 and larger lists no more than that.
    const int subfolders = std::min(2000, sizes.listFiles / 50);
    const QStringList withFoldersOptions = set(QStringLiteral("dir"), withFolders);
    BenchCase dirSizes = panelCase(QStringLiteral("dirsizes"),
                                   QStringLiteral("%1 folder sizes in %2 rows (limit 10 passes)")
                                       .arg(grouped(subfolders), grouped(sizes.listFiles)),
                                   QStringLiteral("one pass"), 0, withFoldersOptions,
                                   withFoldersOptions + set(QStringLiteral("mode"), QStringLiteral("once")));
    // The files are reduced by the number of subfolders, so the listing has exactly the number of
    // rows that the title names: 98,000 files and 2,000 folders make 100,000. The subfolders are
    // added to the folder the first step made, so the order of the two is fixed.
    dirSizes.prepare = [=] {
        return QFileInfo::exists(withFolders)
            || (BenchData::makeFlatFolder(withFolders, sizes.listFiles - subfolders)
                && BenchData::makeSubfolders(withFolders, subfolders));
    };
    cases << dirSizes;

    // Ten thousand subfolders among the entries, their sizes arriving while
    // the rows are sorted by size: the GUI thread's longest wait.
    const QString manyFolders = root + QStringLiteral("/many-folders");
    // A tenth of the rows, without an upper limit, in a folder of its own. The share is larger
    // than in the case before because this one looks for the longest single wait, and many
    // arriving sizes give it more chances to show.
    const int manySubfolders = sizes.listFiles / 10;
    BenchCase dirSizeStall = panelCase(QStringLiteral("dirsizestall"),
                                       QStringLiteral("GUI wait: %1 folder sizes in %2 rows (limit 100 ms)")
                                           .arg(grouped(manySubfolders), grouped(sizes.listFiles)),
                                       QStringLiteral("one pass"), 0,
                                       set(QStringLiteral("dir"), manyFolders) + set(QStringLiteral("mode"), QStringLiteral("stall")),
                                       set(QStringLiteral("dir"), manyFolders) + set(QStringLiteral("mode"), QStringLiteral("once")));
    dirSizeStall.noRatio = QStringLiteral("the longest GUI wait, one pass over all rows for scale");
    dirSizeStall.prepare = [=] {
        return QFileInfo::exists(manyFolders)
            || (BenchData::makeFlatFolder(manyFolders, sizes.listFiles - manySubfolders)
                && BenchData::makeSubfolders(manyFolders, manySubfolders));
    };
    cases << dirSizeStall;

    cases << panelCase(QStringLiteral("selectall"),
                       QStringLiteral("select all, invert, %1 rows (limit 20 ms)").arg(grouped(sizes.listFiles)),
                       QStringLiteral("bare marks"), 0, flatOptions,
                       flatOptions + set(QStringLiteral("mode"), QStringLiteral("bare")));

    // The same selection changes on the flat folder and on one of 1,000 rows.
    const QString thousand = root + QStringLiteral("/flat-1000");
    const QStringList changes = set(QStringLiteral("changes"), QStringLiteral("500"));
    // Both sides make 500 changes, one on the big folder and the other on 1,000 rows. The cost of
    // a change should not depend on the number of rows, so the target is a ratio not far from 1
    // although the lists differ widely in length.
    BenchCase selectChange = panelCase(
        QStringLiteral("selectchange"),
        QStringLiteral("one selection change and the status line, %1 rows").arg(grouped(sizes.listFiles)),
        QStringLiteral("1,000 rows"), 1.5, flatOptions + changes, set(QStringLiteral("dir"), thousand) + changes);
    // This takes the place of the function that panelCase() set, so it has to ask for the flat
    // folder again besides making the small one.
    selectChange.prepare = [=] {
        return makeFlat() && (QFileInfo::exists(thousand) || BenchData::makeFlatFolder(thousand, 1000));
    };
    cases << selectChange;
    BenchCase actionStates = panelCase(
        QStringLiteral("actionstates"),
        QStringLiteral("one selection change and the main actions, %1 rows").arg(grouped(sizes.listFiles)),
        QStringLiteral("1,000 rows"), 1.5, flatOptions + changes, set(QStringLiteral("dir"), thousand) + changes);
    actionStates.prepare = selectChange.prepare;
    cases << actionStates;

    const QStringList rowPaints = flatOptions + set(QStringLiteral("paints"), QStringLiteral("300"));
    cases << panelCase(QStringLiteral("tint"), QStringLiteral("paint 40 rows, all selected"), QStringLiteral("none sel."),
                       1.3, rowPaints + set(QStringLiteral("selected"), QStringLiteral("all")),
                       rowPaints + set(QStringLiteral("selected"), QStringLiteral("none")));

    // Find folder walks a tree of folders; "find -type d" lists the same.
    const QString folderTree = root + QStringLiteral("/folders");
    constexpr int matchEvery = 100;
    // One folder in a hundred matches, the first included, so the division rounds up: 10,050
    // folders give (10,050 + 99) / 100 = 101. The number is handed to the child as an option, and
    // the tree is made with the same step, so the two cannot drift apart.
    const QString folderHits = QString::number((sizes.folders + matchEvery - 1) / matchEvery);
    auto makeFolderTree = [=] {
        return QFileInfo::exists(folderTree) || BenchData::makeFolderTree(folderTree, sizes.folders, matchEvery);
    };
    BenchCase findDir = toolCase(QStringLiteral("finddir"),
                                 QStringLiteral("find folder in a tree of %1 folders").arg(grouped(sizes.folders)),
                                 QStringLiteral("find -type d"), 2.0,
                                 set(QStringLiteral("dir"), folderTree) + set(QStringLiteral("term"), QStringLiteral("match"))
                                     + set(QStringLiteral("hits"), folderHits),
                                 {QStringLiteral("find"), folderTree, QStringLiteral("-type"), QStringLiteral("d")});
    findDir.prepare = makeFolderTree;
    findDir.warmUp = true;
    cases << findDir;

    BenchCase findDirStop = referenceCase(QStringLiteral("finddirstop"),
                                          QStringLiteral("close find folder, 50 ms per listing (limit 200 ms)"),
                                          QStringLiteral("one listing"), 0, set(QStringLiteral("dir"), folderTree),
                                          QStringList{QStringLiteral("finddirstop")} + set(QStringLiteral("dir"), folderTree)
                                              + set(QStringLiteral("mode"), QStringLiteral("one")));
    findDirStop.prepare = makeFolderTree;
    cases << findDirStop;

    // A folder 30 levels deep, counting "/" as the first.
    const QString deepBase = root + QStringLiteral("/deep");
    // The number of names in the path, plus one for the root itself: "/tmp/run/deep" has three
    // names and so is level 4. The loop below then appends the levels 5 to 30, and the folder ends
    // up at level 30 wherever the data folder lies. A base that is deeper than that gets nothing
    // appended.
    const int baseDepth = int(QDir::cleanPath(deepBase).split(QLatin1Char('/'), Qt::SkipEmptyParts).size()) + 1;
    QString deep = deepBase;
    for (int level = baseDepth + 1; level <= 30; ++level)
        deep += QStringLiteral("/level %1").arg(level);
    const QString rounds = QString::number(sizes.rounds);
    const QStringList deepOptions = set(QStringLiteral("dir"), deep) + set(QStringLiteral("rebuilds"), rounds);
    BenchCase dirButtons = referenceCase(QStringLiteral("dirbuttons"),
                                         QStringLiteral("folder buttons for 30 levels, %1 times (limit 5 ms each)").arg(rounds),
                                         QStringLiteral("plain buttons"), 0, deepOptions,
                                         QStringList{QStringLiteral("dirbuttons")} + deepOptions
                                             + set(QStringLiteral("mode"), QStringLiteral("bare")));
    dirButtons.prepare = [=] { return QDir().mkpath(deep); };
    dirButtons.warmUp = true;
    cases << dirButtons;

    // The places bar with 50 bookmarks and 10 drives, rebuilt as on every
    // change of either.
    const QStringList placesOptions = set(QStringLiteral("bookmarks"), QStringLiteral("50"))
                                      + set(QStringLiteral("drives"), QStringLiteral("10"))
                                      + set(QStringLiteral("rebuilds"), rounds);
    BenchCase places = referenceCase(QStringLiteral("places"),
                                     QStringLiteral("places bar, 50 bookmarks and 10 drives, %1 times (limit 10 ms each)").arg(rounds),
                                     QStringLiteral("plain buttons"), 0, placesOptions,
                                     QStringList{QStringLiteral("places")} + placesOptions
                                         + set(QStringLiteral("mode"), QStringLiteral("bare")));
    // The bookmarks belong to the configuration, so each run starts without those of the run
    // before. Otherwise the bar would not have the number of entries the title promises.
    places.beforeRun = freshConfig;
    places.warmUp = true;
    cases << places;

    const QStringList menuOptions = flatOptions + set(QStringLiteral("rounds"), rounds);
    cases << panelCase(QStringLiteral("panelmenu"),
                       QStringLiteral("panel context menu, %1 rows selected (limit 50 ms)").arg(grouped(sizes.listFiles)),
                       QStringLiteral("plain menu"), 0, menuOptions,
                       menuOptions + set(QStringLiteral("mode"), QStringLiteral("bare")));

    // The tabs follow the active panel and its folder; the deep folder and its
    // parent are the two panels' folders.
    const QStringList tabOptions = set(QStringLiteral("dir"), deep) + set(QStringLiteral("tabs"), QStringLiteral("500"))
        + set(QStringLiteral("rounds"), rounds);
    // Uses the same deep folder as the folder buttons, and makes it itself, so the case can also
    // run alone. Tabs and rounds are equal on both sides; only the mode selects plain buttons for
    // the reference.
    BenchCase tabButtons = referenceCase(QStringLiteral("tabbuttons"),
                                         QStringLiteral("500 folder tabs follow the focus and the folder, %1 times (limit 16 ms each)").arg(rounds),
                                         QStringLiteral("plain buttons"), 0, tabOptions,
                                         QStringList{QStringLiteral("tabbuttons")} + tabOptions
                                             + set(QStringLiteral("mode"), QStringLiteral("bare")));
    tabButtons.prepare = [=] { return QDir().mkpath(deep); };
    tabButtons.warmUp = true;
    cases << tabButtons;

    // The list view over many synthetic rows against a hundredth of them: its
    // costs must not grow with the list.
    const QString viewRows = grouped(sizes.viewRows);
    // Both sides run the same case, the reference with a hundredth of the rows: 1,000,000 against
    // 10,000. A view that handles only the rows it shows gives a ratio near 1. The title must
    // contain a place for the number of rows, which is filled in here, not by the caller.
    auto viewCase = [=](const QString& id, const QString& title, double target, const QStringList& more) {
        BenchCase c = referenceCase(id, title.arg(viewRows), QStringLiteral("%1 rows").arg(grouped(sizes.viewRows / 100)), target,
                                    set(QStringLiteral("rows"), QString::number(sizes.viewRows)) + more,
                                    QStringList{id} + set(QStringLiteral("rows"), QString::number(sizes.viewRows / 100)) + more);
        c.warmUp = true;
        return c;
    };
    cases << viewCase(QStringLiteral("viewpaint"), QStringLiteral("paint a list view, %1 rows, both modes"), 1.2,
                      set(QStringLiteral("paints"), rounds));
    cases << viewCase(QStringLiteral("viewasks"), QStringLiteral("model asks of one paint, %1 rows"), 0, {});
    cases << viewCase(QStringLiteral("pagedown"), QStringLiteral("Page Down held, %1 rows (limit 30 ms)"), 0, {});

    // Clipboard URLs of plain files become items with one stat each.
    const int pasted = std::min(10000, sizes.listFiles);
    const QString pasteDir = root + QStringLiteral("/paste");
    BenchCase paste = referenceCase(QStringLiteral("pasteinfos"),
                                    QStringLiteral("items of %1 pasted file URLs").arg(grouped(pasted)),
                                    QStringLiteral("stat of each"), 2.0, set(QStringLiteral("dir"), pasteDir),
                                    QStringList{QStringLiteral("pasteinfos")} + set(QStringLiteral("dir"), pasteDir)
                                        + set(QStringLiteral("mode"), QStringLiteral("stat")));
    // A folder of its own with just the number of files that are pasted, so that the child can
    // take all it finds in it. The number is 10,000, or fewer when the chosen size has smaller
    // lists.
    paste.prepare = [=] { return QFileInfo::exists(pasteDir) || BenchData::makeFlatFolder(pasteDir, pasted); };
    paste.warmUp = true;
    cases << paste;

    // The copy-path preview of many items costs what that of a hundred does.
    BenchCase preview = referenceCase(QStringLiteral("copypathpreview"),
                                      QStringLiteral("copy-path preview of %1 items, every choice").arg(grouped(pasted)),
                                      QStringLiteral("100 items"), 1.2, set(QStringLiteral("items"), QString::number(pasted)),
                                      QStringList{QStringLiteral("copypathpreview")}
                                          + set(QStringLiteral("items"), QStringLiteral("100")));
    preview.warmUp = true;
    cases << preview;

    // The rename preview follows each keystroke over 10,000 files, against
    // the same typing over 1,000.
    const QString renameMany = root + QStringLiteral("/rename-10000");
    const QString renameFew = root + QStringLiteral("/rename-1000");
    BenchCase renameKey = referenceCase(QStringLiteral("renamekey"),
                                        QStringLiteral("rename preview keystroke, 10,000 items (limit 100 ms)"),
                                        QStringLiteral("1,000 items"), 0, set(QStringLiteral("dir"), renameMany),
                                        QStringList{QStringLiteral("renamekey")}
                                            + set(QStringLiteral("dir"), renameFew));
    // The two sizes are fixed and do not follow --size, as the title and the label name them. Each
    // folder is tested for by itself, so one that exists does not keep the other from being made.
    renameKey.prepare = [=] {
        return (QFileInfo::exists(renameMany) || BenchData::makeFlatFolder(renameMany, 10000))
            && (QFileInfo::exists(renameFew) || BenchData::makeFlatFolder(renameFew, 1000));
    };
    renameKey.warmUp = true;
    cases << renameKey;

    // A folder as users keep them, for the cases of the program as a whole:
    // opened to the first paint, polled, sorted by size, filtered, held.
    const QString mixed = root + QStringLiteral("/mixed");
    const QStringList mixedOptions = set(QStringLiteral("dir"), mixed);
    auto makeMixed = [=] { return QFileInfo::exists(mixed) || BenchData::makeMixedFolder(mixed, sizes.listFiles); };
    const QString mixedTitle = grouped(sizes.listFiles);
    // The request to the paint inside the program against the floor of the
    // listing alone, timed inside its process too.
    BenchCase folderPaint = referenceCase(QStringLiteral("folderpaint"),
                                          QStringLiteral("open a folder of %1 entries, to the first paint of its rows").arg(mixedTitle),
                                          QStringLiteral("getdents+fstatat"), 1.5, mixedOptions,
                                          QStringList{QStringLiteral("listfloor")} + mixedOptions);
    folderPaint.prepare = makeMixed;
    // Both sides must give the number of entries and the sum of their sizes, though one opens a
    // panel and the other only asks the kernel. They run in different programs with different
    // start-ups, which is why the clock stays at the work inside each process.
    folderPaint.check = folderPaint.referenceCheck = answerIs(expectedOnce([=] { return listingAnswerOf(mixed); }));
    folderPaint.warmUp = true;
    cases << folderPaint;

    // For waits that have a fixed limit and nothing fair to be divided by. The target is 0 and the
    // text of noRatio takes the place of the ratio in the report, so the reference serves as a
    // scale only. The limit in the title is left to the reader to compare.
    auto mixedCase = [=](const QString& id, const QString& title, const QString& label, const QString& noRatio,
                         const QStringList& reference) {
        BenchCase c = referenceCase(id, title, label, 0, mixedOptions, reference);
        c.noRatio = noRatio;
        c.prepare = makeMixed;
        c.warmUp = true;
        return c;
    };
    const QStringList mixedListing = QStringList{QStringLiteral("list")} + mixedOptions;
    cases << mixedCase(QStringLiteral("pollstall"),
                       QStringLiteral("GUI wait: a panel polls %1 unchanged entries (limit 100 ms)").arg(mixedTitle),
                       QStringLiteral("listing"), QStringLiteral("the longest GUI wait, a listing for scale"), mixedListing);
    cases << mixedCase(QStringLiteral("sortstall"),
                       QStringLiteral("GUI wait: sort %1 rows by size, to the paint (limit 100 ms)").arg(mixedTitle),
                       QStringLiteral("bare sort"), QStringLiteral("the longest GUI wait, the bare sort for scale"),
                       QStringList{QStringLiteral("sortstall")} + mixedOptions + set(QStringLiteral("mode"), QStringLiteral("bare")));
    cases << mixedCase(QStringLiteral("prefstall"),
                       QStringLiteral("GUI wait: a preference change, two panels of %1 entries (limit 100 ms)").arg(mixedTitle),
                       QStringLiteral("listing"), QStringLiteral("the longest GUI wait, a listing for scale"), mixedListing);
    cases << mixedCase(QStringLiteral("thumbhover"),
                       QStringLiteral("GUI wait: mouse moves over thumbnails of %1 entries (limit 100 ms)").arg(mixedTitle),
                       QStringLiteral("listing"), QStringLiteral("the longest GUI wait, a listing for scale"), mixedListing);
    cases << mixedCase(QStringLiteral("filterpaint"),
                       QStringLiteral("quick-filter key to the paint, %1 rows (limit 100 ms)").arg(mixedTitle),
                       QStringLiteral("bare names"), QStringLiteral("the longest key to paint, the bare filtering for scale"),
                       QStringList{QStringLiteral("quickfilter")} + mixedOptions + set(QStringLiteral("mode"), QStringLiteral("bare")));
    BenchCase itemMemory = mixedCase(QStringLiteral("itemmemory"),
                                     QStringLiteral("memory per listed item, %1 entries (limit 1 KiB)").arg(mixedTitle),
                                     QStringLiteral("listing"), QStringLiteral("the bytes per item go to standard error"),
                                     mixedListing);
    // Has the peak memory of both processes printed with the times. The memory per item is not
    // among the benchmark's own figures, which is what the text in place of the ratio tells the
    // reader.
    itemMemory.memoryMatters = true;
    cases << itemMemory;

    // The program's start with an empty configuration to the first paints of
    // both panels' rows, against a start without the interface; both as
    // processes, to their exit. The panels open the home folder.
    const QString home = root + QStringLiteral("/home");
    const int homeFiles = 1000;
    BenchCase startPaint = referenceCase(QStringLiteral("startpaint"),
                                         QStringLiteral("start with an empty configuration, to the panels' paint"),
                                         QStringLiteral("--no-gui"), 0, set(QStringLiteral("home"), home),
                                         QStringList{QStringLiteral("startpaint")}
                                             + set(QStringLiteral("mode"), QStringLiteral("nogui")));
    // A start is measured from outside, up to the exit, so the clock is set back to the whole
    // process on both sides.
    startPaint.clock = BenchCase::Clock::Process;
    startPaint.prepare = [=] { return QFileInfo::exists(home) || BenchData::makeFlatFolder(home, homeFiles); };
    startPaint.beforeRun = freshConfig;
    // The answer holds one count for each of the two panels. One argument fills both places of the
    // pattern, so 1000 files are expected as "1000 1000": a start that painted just one panel's
    // rows does not pass.
    startPaint.check = answerIs([=] { return QStringLiteral("%1 %1").arg(homeFiles); });
    startPaint.referenceCheck = answerIs([] { return QStringLiteral("no interface"); });
    cases << startPaint;

    const QStringList events = set(QStringLiteral("events"), QStringLiteral("1000000"));
    // The reference carries the option app=plain. main() looks for exactly this text among its
    // arguments and then creates the toolkit's application object in place of the program's own,
    // so the two sides differ in the object that passes the events on.
    BenchCase notify = referenceCase(QStringLiteral("notify"),
                                     QStringLiteral("10^6 mouse moves and timer events through the application"),
                                     QStringLiteral("QApplication"), 1.03, events,
                                     QStringList{QStringLiteral("notify")} + set(QStringLiteral("app"), QStringLiteral("plain"))
                                         + events);
    notify.warmUp = true;
    cases << notify;

    return cases;
}

struct Outcome
{
    // The times of the measured runs in nanoseconds, in the order they were made. They are of use
    // only when error is empty: the first run that fails ends the case, and the lists are then of
    // any length up to that point.
    QList<qint64> projectTimes;
    QList<qint64> toolTimes;
    // The highest peak of any measured run of the side, not an average, since the question is how
    // much memory a run may need.
    qint64 projectPeakKib = 0;
    qint64 toolPeakKib = 0;
    QString error;
};

Outcome measure(const BenchCase& c, int repeat)
{
    Outcome outcome;
    // Makes the data once for all runs of the case, outside every clock. When that fails no run is
    // tried.
    if (c.prepare && !c.prepare()) {
        outcome.error = QStringLiteral("cannot make the data");
        return outcome;
    }
    const QStringList projectArgs = QStringList{QStringLiteral("--child"), c.id} + c.projectOptions;
    const QStringList referenceArgs = QStringList{QStringLiteral("--child")} + c.referenceCase;
    // One run of one side with all that belongs to it, in a fixed order: beforeRun, the process,
    // the check of its answer, afterRun. A failure is returned in the error of the measurement, so
    // the caller has one place to look at whichever step it came from.
    auto once = [&](bool project) -> Measurement {
        if (c.beforeRun && !c.beforeRun()) {
            Measurement failed;
            failed.error = QStringLiteral("cannot prepare the run");
            return failed;
        }
        // A case has either a command of a tool or a reference among the project's own cases. The
        // reference decides: when it is empty the command is run. Both branches that run the
        // project go through runCase(), which selects the program by the id.
        Measurement m = project                   ? runCase(projectArgs)
            : c.referenceCase.isEmpty() ? BenchRunner::runTool(c.toolCommand)
                                        : runCase(referenceArgs);
        const auto& check = project ? c.check : c.referenceCheck;
        // A check can judge only what the project's code answered or left behind. The command of a
        // real tool is therefore excluded here, and its exit status must do. A run that has
        // already failed keeps its own message, as the check would only hide the cause.
        if (m.ok() && check && (project || !c.referenceCase.isEmpty()))
            m.error = check(m.answer);
        // The clean-up stands before the test of the result on purpose: it is done after a failed
        // run as well, so that the next run finds its starting point. Its own failure is reported
        // only when nothing went wrong earlier.
        if (c.afterRun && !c.afterRun() && m.ok())
            m.error = QStringLiteral("cannot clean up after the run");
        return m;
    };
    // One run of each side whose figures and errors are dropped. It brings the files into the
    // system's cache, so that the first measured run is not the only one to read from the disk.
    // The checks run here too, and with them the expectations that are worked out once.
    if (c.warmUp) {
        once(true);
        once(false);
    }
    // The sides take turns instead of running in two blocks. When the machine gets slower or
    // faster during the case, both sides feel it, and the spreads stay comparable.
    for (int i = 0; i < repeat; ++i) {
        for (bool project : {true, false}) {
            const Measurement m = once(project);
            if (!m.ok()) {
                outcome.error = (project ? QStringLiteral("ombrix: ") : c.tool + QStringLiteral(": ")) + m.error;
                return outcome;
            }
            // A tool has no clock inside: its whole process is its work.
            (project ? outcome.projectTimes : outcome.toolTimes)
                << (c.clock == BenchCase::Clock::Process || m.workNs < 0 ? m.processNs : m.workNs);
            // A reference, so that the same two lines update the figure of whichever side has just
            // run.
            qint64& peak = project ? outcome.projectPeakKib : outcome.toolPeakKib;
            peak = qMax(peak, m.peakKib);
        }
    }
    return outcome;
}

// The median of `repeat` empty runs of a program, in nanoseconds; -1 when it failed.
qint64 startUpCost(const std::function<Measurement()>& run, int repeat)
{
    QList<qint64> times;
    for (int i = 0; i < repeat; ++i) {
        const Measurement m = run();
        // One failed run spoils the whole figure: a median of fewer runs than asked for would look
        // like any other. The time taken is that of the whole process, as the program does no work
        // of its own here.
        if (!m.ok())
            return -1;
        times << m.processNs;
    }
    return Spread::of(times).median;
}

QString msText(qint64 ns)
{
    // Two decimals below 10 ms and one from there on, so small figures keep about three digits:
    // 9,876,543 ns is shown as 9.88 and 12,345,678 ns as 12.3.
    return QString::number(ns / 1e6, 'f', ns < 10000000 ? 2 : 1);
}

// "12.3 ms [11.9-13.0]": the median and the range of a side's runs.
QString spreadText(const Spread& spread)
{
    return QStringLiteral("%1 ms [%2-%3]").arg(msText(spread.median), msText(spread.min), msText(spread.max));
}

// A second file system on disk for the move: an ext4 image mounted through a
// loop device, which needs root. Unmounted when it goes.
class LoopMount
{
public:
    LoopMount(const QString& parent, qint64 bytes)
        : m_dir(parent + QStringLiteral("/ombrix-bench-loop-XXXXXX"))
    {
        // Every way out before the last line leaves the mount point empty, and that alone tells
        // the caller and the destructor whether there is anything mounted. Without root nothing is
        // tried, so no message of a refused mount appears.
        if (::geteuid() != 0 || !m_dir.isValid())
            return;
        const QString image = m_dir.filePath(QStringLiteral("image"));
        const QString mountPoint = m_dir.filePath(QStringLiteral("mount"));
        QFile file(image);
        // Setting the size is enough to make the image; its content is not written here. The file
        // is closed before mkfs opens it. The option -F makes mkfs accept a regular file where it
        // expects a device, without asking.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes))
            return;
        file.close();
        if (!QDir().mkpath(mountPoint)
            || !BenchRunner::runTool({QStringLiteral("mkfs.ext4"), QStringLiteral("-q"), QStringLiteral("-F"), image}).ok()
            || !BenchRunner::runTool({QStringLiteral("mount"), QStringLiteral("-o"), QStringLiteral("loop"), image, mountPoint}).ok())
            return;
        // Set last, after the mount has succeeded. Set any earlier, the destructor would try to
        // unmount a folder on which nothing is mounted.
        m_mountPoint = mountPoint;
    }
    ~LoopMount()
    {
        // The body of a destructor runs before the members are destroyed, so the image is
        // unmounted first and the temporary folder with image and mount point is removed after it.
        // The other way round, the removal would go into the mounted file system.
        if (!m_mountPoint.isEmpty())
            BenchRunner::runTool({QStringLiteral("umount"), m_mountPoint});
    }
    // A copy would hold the same mount point, and each of the two would unmount it when it goes.
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;

    // Empty when nothing could be mounted.
    QString mountPoint() const { return m_mountPoint; }

private:
    QTemporaryDir m_dir;
    QString m_mountPoint;
};

// Returns 0 when no measured case failed, 1 when at least one did, and 2 for options it cannot use
// or a file or folder it cannot write. A missed target is marked in the report but does not change
// the result, and neither does a case that is not available.
int runSuite(const QCommandLineParser& parser)
{
    const QString sizeName = parser.value(QStringLiteral("size"));
    if (sizeName != QLatin1String("small") && sizeName != QLatin1String("full")) {
        std::fprintf(stderr, "--size is small or full\n");
        return 2;
    }
    const BenchSizes sizes = sizeName == QLatin1String("full") ? BenchSizes::full() : BenchSizes::small();
    bool ok = false;
    const int repeat = parser.value(QStringLiteral("repeat")).toInt(&ok);
    // A text that is no number leaves ok false. Zero has to be refused as well: a median needs at
    // least one run of each side.
    if (!ok || repeat < 1) {
        std::fprintf(stderr, "--repeat needs a positive number\n");
        return 2;
    }

    const QString parent = parser.isSet(QStringLiteral("dir")) ? parser.value(QStringLiteral("dir")) : defaultDataParent();
    QTemporaryDir root(parent + QStringLiteral("/ombrix-bench-XXXXXX"));
    if (!root.isValid()) {
        std::fprintf(stderr, "cannot make a data folder in %s\n", qPrintable(parent));
        return 2;
    }
    // The folder removes itself with all generated data when this function returns, on every path
    // out of it, unless --keep was given.
    root.setAutoRemove(!parser.isSet(QStringLiteral("keep")));

    // A second file system for the move across file systems: the one given,
    // else one on disk where the machine allows it, else memory.
    QString otherParent = parser.value(QStringLiteral("other-dir"));
    QString otherKind = QStringLiteral("another file system");
    // Declared after the data folder, in which its image lies, and before the folder that is made
    // on the mounted file system. Objects are destroyed in reverse order, so that folder is
    // removed first, then the image is unmounted, and the data folder goes last. Changing the
    // order of these three would leave something busy or behind.
    std::unique_ptr<LoopMount> loop;
    // Making and mounting an image takes time and root, so it is done only when no folder was
    // given and the move is going to run: when all cases run, or when --case names it.
    if (otherParent.isEmpty() && (parser.value(QStringLiteral("case")).isEmpty()
                                  || parser.value(QStringLiteral("case")) == QLatin1String("move"))) {
        // The image has room for the moved file twice and 64 MiB for what the file system needs
        // itself. With a file of 1 GiB that makes 2,112 MiB.
        loop = std::make_unique<LoopMount>(root.path(), 2 * sizes.bigFile + (qint64(64) << 20));
        otherParent = loop->mountPoint();
        otherKind = QStringLiteral("a disk image (ext4, loop)");
    }
    // Reached with an empty path when the mount was not tried or did not succeed; the description
    // set above is then replaced along with the path. When memory cannot be used either, the path
    // stays empty and the move is reported as not available.
    if (otherParent.isEmpty() && QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
        otherParent = QStringLiteral("/dev/shm");
        otherKind = QStringLiteral("memory (tmpfs)");
    }
    std::unique_ptr<QTemporaryDir> other;
    // On one device a move is a mere rename and copies nothing, so a folder on the data's own file
    // system is not accepted. The pointer then stays empty, as it does when no folder can be made
    // there, and makeCases() gets an empty path.
    if (!otherParent.isEmpty() && !sameDevice(otherParent, root.path())) {
        other = std::make_unique<QTemporaryDir>(otherParent + QStringLiteral("/ombrix-bench-XXXXXX"));
        if (!other->isValid())
            other.reset();
    }

    // The project's side keeps its settings in the data folder, never the user's.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root.filePath(QStringLiteral("cache"))));
    // The folder for sockets and the like has to belong to the user and be closed to everyone
    // else, as the XDG base directory specification demands. The variables are set in this process
    // before the first child is started, so the children inherit them.
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    if (QDir().mkpath(runtime))
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    std::printf("Ombrix against the standard tools: %s size, %d run(s) of each side, data in %s\n"
                "Both sides are timed as whole processes, from the start of the process to its exit, and their\n"
                "results checked afterwards; against the project's own steps and floors the work alone is timed,\n"
                "and a GUI wait is the GUI thread's longest stall.\n"
                "Times are median [minimum-maximum]; \"not telling\" marks spreads that overlap.\n",
                qPrintable(sizeName), repeat, qPrintable(root.path()));
    // Runs a child with an id and no options. The id selects the program as for any case, so the
    // two calls below time two different programs: this one with its GUI application, and the
    // core's driver. The figures are printed beside the cases and are not subtracted from them.
    const auto projectStartUp = [repeat](const QString& id) {
        return startUpCost([&id] { return runCase({QStringLiteral("--child"), id}); }, repeat);
    };
    const qint64 guiStartUp = projectStartUp(QStringLiteral("startup"));
    const qint64 coreStartUp = projectStartUp(QStringLiteral("corestartup"));
    std::printf("Start-up of the project's side (process, application object, services, exit): %s ms for the\n"
                "core's cases (their own driver, a core application), %s ms for the others (a GUI application, offscreen)\n",
                qPrintable(msText(coreStartUp)), qPrintable(msText(guiStartUp)));
    // Output that goes to a pipe or file is held back in a buffer. Flushing here and after every
    // case lets a reader follow a run that may take long.
    std::fflush(stdout);

    const QString only = parser.value(QStringLiteral("case"));
    QJsonArray results;
    int failures = 0;
    for (const BenchCase& c : makeCases(root.path(), other ? other->path() : QString(), otherKind, sizes)) {
        // The id must match exactly. Cases passed over this way appear neither in the report nor
        // in the JSON file.
        if (!only.isEmpty() && c.id != only)
            continue;
        QJsonObject json{{QStringLiteral("id"), c.id}, {QStringLiteral("title"), c.title},
                         {QStringLiteral("tool"), c.tool}};
        // Tested before any data is made. Such a case gets its line and an entry with the reason
        // in the JSON file, but does not count as a failure.
        if (!c.unavailable.isEmpty()) {
            std::printf("%-44s not measured: %s\n", qPrintable(c.title), qPrintable(c.unavailable));
            json.insert(QStringLiteral("error"), c.unavailable);
            results.append(json);
            continue;
        }
        // Asks all three drivers for the id before measure() is called, so that no large data is
        // generated for a case that none of them could run.
        if (!ProjectCases::supports(c.id) && !CoreCases::supports(c.id) && !ToolCases::supports(c.id)) {
            std::printf("%-44s not measured: the project's side is missing\n", qPrintable(c.title));
            json.insert(QStringLiteral("error"), QStringLiteral("not measured"));
            results.append(json);
            continue;
        }
        const Outcome o = measure(c, repeat);
        // A failed case is reported and the suite goes on with the next. Its entry in the JSON
        // file has an error in place of the figures, so a reader must look for that key first.
        if (!o.error.isEmpty()) {
            ++failures;
            std::printf("%-44s FAILED: %s\n", qPrintable(c.title), qPrintable(o.error));
            json.insert(QStringLiteral("error"), o.error);
        } else {
            const Spread project = Spread::of(o.projectTimes);
            const Spread tool = Spread::of(o.toolTimes);
            // The project's median divided by the other side's, so below 1 the project is faster:
            // 25 ms against 20 ms is 1.25. A median of zero on the other side gives the ratio 0,
            // which avoids a division by zero.
            const double ratio = tool.median > 0 ? double(project.median) / double(tool.median) : 0;
            // The negative width pads the title on the right, the positive ones pad on the left,
            // so the figures of all cases stand in columns. A text longer than its width is
            // printed whole and moves the rest of its line.
            QString line = QStringLiteral("%1 ombrix %2  %3 %4").arg(c.title, -44).arg(spreadText(project), 26)
                               .arg(c.tool, 9).arg(spreadText(tool), 26);
            if (!c.noRatio.isEmpty()) {
                line += QStringLiteral("  no ratio: ") + c.noRatio;
            } else {
                line += QStringLiteral("  ratio %1").arg(ratio, 5, 'f', 2);
                // A target of 0 means that there is none: the ratio is shown without a verdict.
                // The character is the sign for "less than or equal to", and a ratio that just
                // meets the target passes.
                if (c.target > 0)
                    line += QStringLiteral(" (target %1%2)").arg(QChar(0x2264)).arg(c.target, 0, 'f', 2)
                        + (ratio <= c.target ? QString() : QStringLiteral(" MISSED"));
                // The second kind of limit compares the difference of the medians in milliseconds:
                // with 45 ms against 20 ms the 25 ms exceed a limit of 20 and the line says so. A
                // case could have both kinds, each with its own verdict.
                if (c.extraMs > 0)
                    line += QStringLiteral(" (limit +%1 ms)").arg(c.extraMs)
                        + ((project.median - tool.median) / 1e6 <= c.extraMs ? QString() : QStringLiteral(" MISSED"));
                // When the ranges of the two sides overlap, their order may be chance. The mark
                // does not take back a verdict on the target; it tells the reader how much weight
                // to give it.
                if (project.overlaps(tool))
                    line += QStringLiteral(" not telling");
            }
            // The start-up of the tools' driver is not measured by itself; the figure of the
            // core's driver stands for it.
            const qint64 ownStartUp = CoreCases::supports(c.id) || ToolCases::supports(c.id) ? coreStartUp : guiStartUp;
            // Start-ups are of interest only where they are part of the figures, so they are left
            // out when the work alone is timed. A reference has no start-up command either. The
            // tool's start-up is measured now, after its case, with as many runs as each side had.
            if (c.clock == BenchCase::Clock::Process && !c.toolStartUp.isEmpty()) {
                const qint64 toolStartUp = startUpCost([&c] { return BenchRunner::runTool(c.toolStartUp); }, repeat);
                line += QStringLiteral("  start-up %1 / %2 ms").arg(msText(ownStartUp), msText(toolStartUp));
                json.insert(QStringLiteral("tool_start_up_ms"), toolStartUp / 1e6);
            }
            if (c.memoryMatters)
                line += QStringLiteral("  peak %1 / %2 MiB").arg(o.projectPeakKib / 1024).arg(o.toolPeakKib / 1024);
            std::printf("%s\n", qPrintable(line));
            json.insert(QStringLiteral("clock"), c.clock == BenchCase::Clock::Process ? QStringLiteral("process")
                                                                                       : QStringLiteral("work"));
            // Writes the same three keys for both sides, with the side as the prefix, in
            // milliseconds: project_ms is the median and project_min_ms and project_max_ms are the
            // range. The side called tool is the reference in cases that have no tool.
            for (const auto& [side, spread] : {std::pair{QStringLiteral("project"), project},
                                               std::pair{QStringLiteral("tool"), tool}}) {
                json.insert(side + QStringLiteral("_ms"), spread.median / 1e6);
                json.insert(side + QStringLiteral("_min_ms"), spread.min / 1e6);
                json.insert(side + QStringLiteral("_max_ms"), spread.max / 1e6);
            }
            // Cases without a ratio leave both keys out, so that no program reading the file takes
            // a figure meant for scale as a comparison. The key "telling" is the opposite of the
            // overlap mark in the printed line.
            if (c.noRatio.isEmpty()) {
                json.insert(QStringLiteral("ratio"), ratio);
                json.insert(QStringLiteral("telling"), !project.overlaps(tool));
            }
            if (c.target > 0)
                json.insert(QStringLiteral("target"), c.target);
            json.insert(QStringLiteral("project_start_up_ms"), ownStartUp / 1e6);
            if (c.extraMs > 0)
                json.insert(QStringLiteral("limit_extra_ms"), c.extraMs);
            json.insert(QStringLiteral("project_peak_kib"), o.projectPeakKib);
            json.insert(QStringLiteral("tool_peak_kib"), o.toolPeakKib);
        }
        std::fflush(stdout);
        results.append(json);
    }

    // Written once at the end, with every case that was not passed over, so a suite that is broken
    // off leaves no file. The size and the number of runs are stored with the figures, as results
    // of different sizes cannot be compared.
    if (parser.isSet(QStringLiteral("json"))) {
        QFile file(parser.value(QStringLiteral("json")));
        const QJsonObject doc{{QStringLiteral("size"), sizeName}, {QStringLiteral("repeat"), repeat},
                              {QStringLiteral("cases"), results}};
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(doc).toJson()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 2;
        }
    }
    return failures ? 1 : 0;
}

}

int main(int argc, char* argv[])
{
    // Handled before any Qt object exists, so the launcher stays as small as it can be. The third
    // argument must be "--", and more than four are needed so that at least one word of a command
    // follows. As argv ends with a null pointer, argv + 4 is itself a complete argument list.
    if (argc > 4 && qstrcmp(argv[1], "--launch") == 0 && qstrcmp(argv[3], "--") == 0)
        return BenchRunner::launch(argv[2], argv + 4);

    // Only the project's side needs the GUI (offscreen widgets, and the
    // pixmaps of the core); the measuring process stays light.
    const bool child = std::any_of(argv + 1, argv + argc, [](const char* arg) {
        // The raw arguments are searched because the parser needs an application object, and which
        // one to create is what is being decided here. The words must match as a whole, so the
        // option and its value have to be passed as separate arguments.
        return qstrcmp(arg, "--child") == 0 || qstrcmp(arg, "--gui-stall-check") == 0;
    });
    // The project's side runs under the program's own application object,
    // made as the program's entry point makes it; only the reference of the
    // application object's own cost runs under the toolkit's.
    const bool plainApplication = std::any_of(argv + 1, argv + argc, [](const char* arg) {
        // This is the value part of "--set app=plain", which the reference of the notify case
        // passes.
        return qstrcmp(arg, "app=plain") == 0;
    });
    QCoreApplication::setOrganizationName(QStringLiteral("Ombrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Ombrix"));
    std::unique_ptr<QCoreApplication> app;
    if (child) {
        // As the program logs: information to standard output (on /dev/null
        // under the launcher), the rest to standard error.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            // The offscreen platform's own note says nothing about the case.
            const bool aside = type == QtDebugMsg || type == QtInfoMsg
                || message == QLatin1String("This plugin does not support propagateSizeHints()");
            std::fprintf(aside ? stdout : stderr, "%s\n", qPrintable(message));
        });
        // The platform is chosen when the application object is created, so the variable has to be
        // set before that. A value from outside is kept, which allows the cases to be run on a
        // real display.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The types are registered and the attribute is set before the object is created, so they
        // hold from its first event on. The object is kept in a pointer of the common base class,
        // since the three kinds used here differ, and the parser needs no more than that base.
        if (!plainApplication) {
            OB::Core::registerMetaTypes();
            OB::Gui::registerMetaTypes();
            QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus);
            app = std::make_unique<OB::Application>(argc, argv);
        } else {
            app = std::make_unique<QApplication>(argc, argv);
        }
    } else {
        // The measuring process opens no windows, so it needs no display and no platform plugin.
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Measures Ombrix against the standard tools on the same data."));
    parser.addHelpOption();
    // The last three options are passed by the benchmark to its own children and are declared so
    // that the parser accepts them; any option that is not declared here ends the program with an
    // error. Options without a value name, such as "keep", take none.
    parser.addOptions({
        {QStringLiteral("size"), QStringLiteral("small (default) or full."), QStringLiteral("size"), QStringLiteral("small")},
        {QStringLiteral("repeat"), QStringLiteral("Runs of each side (default 3)."), QStringLiteral("n"), QStringLiteral("3")},
        {QStringLiteral("json"), QStringLiteral("Also write the figures to this file."), QStringLiteral("file")},
        {QStringLiteral("dir"), QStringLiteral("Folder for the generated data (default: the temporary folder, not in memory)."), QStringLiteral("dir")},
        {QStringLiteral("other-dir"), QStringLiteral("Folder on another file system for the move (default /dev/shm)."), QStringLiteral("dir")},
        {QStringLiteral("case"), QStringLiteral("Run only this case (the ids of the README's table of cases)."), QStringLiteral("id")},
        {QStringLiteral("keep"), QStringLiteral("Keep the generated data.")},
        {QStringLiteral("gui-stall-check"), QStringLiteral("Block the GUI thread for ms inside the GUI runner and check that its stall probe sees it."), QStringLiteral("ms")},
        // The project's side of a case, run by the benchmark itself.
        {QStringLiteral("child"), QStringLiteral("Internal."), QStringLiteral("id")},
        {QStringLiteral("set"), QStringLiteral("Internal."), QStringLiteral("key=value")},
        {QStringLiteral("result"), QStringLiteral("Internal."), QStringLiteral("file")},
    });
    // Ends the program by itself for --help, and for unknown options with a message and an exit
    // status that is not zero. What follows can rely on arguments that are known.
    parser.process(*app);

    // The child's branch comes first and returns, so a child never starts a suite. Only the cases
    // of the GUI program are passed in, as programFor() sends the ids of the core and of the tools
    // to their own drivers.
    if (parser.isSet(QStringLiteral("child")))
        return BenchRunner::runChild(QCoreApplication::arguments(), ProjectCases::run);
    // A check of the measuring itself: the GUI thread is blocked for the given time, and the exit
    // status is 0 only when the probe saw a stall at least that long.
    if (parser.isSet(QStringLiteral("gui-stall-check")))
        return GuiRunner::checkStallProbe(parser.value(QStringLiteral("gui-stall-check")).toInt());
    return runSuite(parser);
}
