// Checks the data tree the build assembles into the program folder: the model list and
// templates, the language files, the catalogue, the tones and prompts, and that both delivered
// libraries make their voice file sets out of the box.

#include "catalogue/catalogue.h"
#include "catalogue/libraryname.h"
#include "editor/menutree.h"
#include "editor/operationlists.h"
#include "editor/systemsettings.h"
#include "settings/codepage.h"
#include "settings/error.h"
#include "settings/installation.h"
#include "settings/language.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/programfolder.h"
#include "voiceset/menumake.h"
#include "voiceset/nameprefix.h"
#include "voiceset/nodecode.h"
#include "voiceset/segmentmake.h"
#include "voiceset/segmentplan.h"
#include "voiceset/voicesetwriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

namespace {

// The path is compiled in through a macro. The tests only read this folder; whatever changes data
// works in a temporary program folder instead.
const QString programFolder = QStringLiteral(IVR_PROGRAM_FOLDER);
const QString dataSourceFolder = QStringLiteral(IVR_SOURCE_DIR) + u"/data"_s;
// The build tools sit in the build tree's data folder, beside the program folder.
const QString buildDataFolder = QStringLiteral(IVR_PROGRAM_FOLDER) + u"/../data"_s;

// Series keys the editor numbers, and the only ones a template may use after "%%%".
const QStringList knownSeriesKeys{u"4108"_s, u"4113"_s, u"4114"_s, u"4115"_s, u"4116"_s, u"4117"_s,
                                  u"4118"_s, u"4124"_s, u"4125"_s, u"4136"_s, u"4137"_s, u"4138"_s};

// When one of these appears in a root's code list, walkRoot records it as the feature "code " plus
// the letter, and templatesUseEveryFeature expects all four.
const QStringList noDialCodes{u"N"_s, u"M"_s, u"H"_s, u"G"_s};

struct LanguageFile
{
    QString name;
    CodePage codePage;
    // Goes into Installation::languageIndex before LoadText is called, so it has to select the
    // language that name stands for.
    int languageIndex;
};

// The order matters: languagesHoldTheSameKeys takes entry 0 as its reference and compares entries
// 1 and 2 with it. An entry added here gets rows in the data-driven tests, but not in that
// comparison.
const QList<LanguageFile> languageFiles{{u"english"_s, CodePage::Western, 0},
                                        {u"chinese"_s, CodePage::Gbk, 1},
                                        {u"big5"_s, CodePage::Big5, 2}};

// A file that cannot be opened gives the same empty array as an empty file. A test that compares
// two results therefore needs separate proof that one of them has content.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The stored num is the highest model index, not the count, hence the added one: num=3 means
// models 0 to 3, so four. A missing num reads as -1 and gives zero models.
int globalModelCount()
{
    const QString path = programFolder + u"/config/config.ini"_s;
    return ProfileStore::shared()
               .read(path, u"PbxType", u"num", u"-1"_s, CodePage::Western)
               .toInt() +
           1;
}

// The text keys of every window, as the windows localise themselves and ask in code.
QList<std::pair<QString, QStringList>> windowTextKeys()
{
    // Both ends are included: range(1000, 1003) gives the four keys 1000, 1001, 1002 and 1003.
    auto range = [](int first, int last) {
        QStringList keys;
        for (int key = first; key <= last; ++key)
            keys << QString::number(key);
        return keys;
    };
    // Each entry pairs a section of the language files with the keys looked up in it. A text added
    // to a window is checked by windowTextsExistInEveryLanguage only once its key is listed here.
    return {
        {u"frmMdiMain"_s, QStringList{u"MDIF"_s} + range(1000, 1003) + range(1100, 1103)},
        {u"frmDialog"_s, range(1000, 1006)},
        {u"frmMain"_s, range(1, 8) + range(1000, 1021) + range(2004, 2016) + range(4126, 4133) +
                           range(4200, 4204) + range(4250, 4258)},
        {u"frmMainMode1"_s, range(1000, 1007) + range(1010, 1034) + range(1050, 1051)},
        {u"public"_s, QStringList{u"1000"_s, u"2000"_s}},
        {u"frmImport"_s, range(1000, 1013) + range(1020, 1036) + range(1040, 1044) +
                             range(1050, 1052) + QStringList{u"1900"_s}},
        {u"frmRehearsal"_s,
         range(1000, 1016) + range(1020, 1023) + range(1030, 1031) + range(2001, 2014)},
    };
}

// Walks one settings template the way the editor and Make read it, and collects what the
// data check needs: problems found, text keys used, and which features the template uses.
class TemplateWalk
{
public:
    // The whole walk runs in the constructor, so the public results are complete as soon as the
    // object exists. The limits must be read before walk(), which checks them and expands series
    // with them. Their fallbacks, 256 and 32, are the highest values checkSystemSection accepts,
    // so a template may leave both keys out.
    explicit TemplateWalk(int model) : m_model(model)
    {
        m_path = programFolder + u"/config/%1/config.ini"_s.arg(model);
        m_limits.extMaxNum = read(u"SYS"_s, u"extMaxNum"_s, u"256"_s).toInt();
        m_limits.groupMaxNum = read(u"SYS"_s, u"groupMaxNum"_s, u"32"_s).toInt();
        walk();
    }

    // Findings are collected instead of stopping the walk, so one test run shows everything wrong
    // with a template.
    QStringList problems;
    // The first four characters of captions, tips and plain list entries, and the keys of series.
    // templateTextKeysExistInEveryLanguage looks each of them up in the section frmMain.
    QSet<QString> textKeys;
    // Plain labels such as "class 2" or "third stop". templatesUseEveryFeature compares them
    // letter for letter, so a label changed in this class must be changed there too.
    QSet<QString> features;
    QSet<QString> builtInPrompts; // node keys of class-1 and class-2 nodes

private:
    QString read(const QString& section, const QString& key, const QString& fallback = {}) const
    {
        return ProfileStore::shared().read(m_path, section, key, fallback, CodePage::Western);
    }
    QString oper(const QString& key) const { return read(u"Oper"_s, key); }

    void problem(const QString& text) { problems << u"model %1: %2"_s.arg(m_model).arg(text); }

    void walk()
    {
        // A template copied from another model and left with the old number is caught here: the
        // file in config/3 must say jx=3.
        if (read(u"PbxType"_s, u"jx"_s) != QString::number(m_model))
            problem(u"jx is not the model index"_s);
        checkSystemSection();

        const QStringList roots = splitCommaList(read(u"ListView"_s, u"root"_s));
        if (roots.isEmpty())
            problem(u"no roots"_s);
        for (const QString& root : roots)
            walkRoot(root);

        // The no-dial codes hang below no root, so they are walked once per template, with the
        // no-dial columns and a coder that takes no node.
        const QStringList noDial = splitCommaList(read(u"ListView"_s, u"codeNoDial"_s));
        if (noDial.isEmpty())
            problem(u"no codeNoDial list"_s);
        // The position is handed on because walkFollowingLists uses it to find a second list when
        // the code has none under its own tag.
        for (qsizetype position = 0; position < noDial.size(); ++position)
            walkCode(u"no-dial"_s, noDial.at(position), int(position), OperationList::SecondNoDial,
                     OperationList::ThirdNoDial, [&](const OperationChoices& choices) {
                         return NoDialCode(choices, [&](const QString& key) { return oper(key); });
                     });
    }

    void checkSystemSection()
    {
        // Each item of these lists begins with a four-character text key, and only that part is
        // kept for the language check.
        for (const QString& listKey : {u"RingDealModeStr"_s, u"FollowMeStr"_s, u"CuiGuaStr"_s}) {
            const QStringList items = splitCommaList(read(u"SYS"_s, listKey));
            if (items.isEmpty())
                problem(u"[SYS] %1 is missing"_s.arg(listKey));
            for (const QString& item : items)
                textKeys << item.left(4);
        }
        if (m_limits.extMaxNum < 1 || m_limits.extMaxNum > 256)
            problem(u"extMaxNum %1 is not 1 to 256"_s.arg(m_limits.extMaxNum));
        if (m_limits.groupMaxNum < 1 || m_limits.groupMaxNum > 32)
            problem(u"groupMaxNum %1 is not 1 to 32"_s.arg(m_limits.groupMaxNum));
    }

    // Checks one root and everything below it. Nodes of class 2 and 3 bring their own lists under
    // [Oper] and go to walkSectionNode; the other classes combine nodes with the root's code list
    // and go to walkCode.
    void walkRoot(const QString& root)
    {
        // One character is required because checkNodeKey uses the length of a node key as its
        // depth, with the root counting as 1.
        if (root.size() != 1)
            problem(u"root id %1 is not one character"_s.arg(root));
        // A missing class reads as 0, so such a root is held to the rules for editable roots. The
        // flag tells text that is no number apart from a real 0, since toInt gives 0 for both.
        bool isNumber = false;
        const int rootClass = read(u"ListView"_s, u"class"_s + root, u"0"_s).toInt(&isNumber);
        if (!isNumber || rootClass < 0 || rootClass > 255)
            problem(u"root %1 has no class of 0 to 255"_s.arg(root));
        // Classes from 4 upwards share one label: a root of class 7 is recorded as "class 4".
        features << u"class %1"_s.arg(qMin(rootClass, 4));
        // The fallback of 1 lies outside the 3 to 5 demanded of class 0, so an editable root that
        // does not state its layer is reported.
        const int layer = read(u"ListView"_s, u"layer"_s + root, u"1"_s).toInt();
        const bool offersNoDial = read(u"ListView"_s, u"noDial"_s + root, u"0"_s).toInt() != 0;
        textKeys << read(u"ListView"_s, u"root"_s + root, root).left(4);

        if (rootClass == 0) {
            if (layer < 3 || layer > 5)
                problem(u"editable root %1 has layer %2, not 3 to 5"_s.arg(root).arg(layer));
            if (!offersNoDial)
                problem(u"editable root %1 offers no no-dial handling"_s.arg(root));
        }

        // The root comes first in this list, which is why the loop below has to tell it apart from
        // the nodes under it.
        const QStringList nodes = nodesBelow(root);
        for (const QString& node : nodes) {
            checkNodeKey(node, rootClass, layer);
            // Only the root itself is exempt under class 1 and 2. The nodes below it, and the
            // roots of the other classes, need a [Tips] entry.
            const bool editable = !(node == root && (rootClass == 1 || rootClass == 2));
            if (editable && read(u"Tips"_s, node).isEmpty())
                problem(u"editable node %1 has no tips"_s.arg(node));
            if (editable)
                textKeys << read(u"Tips"_s, node).left(4);
            // builtInPromptsExistForFixedMenus later requires tone/<node>.mp3 for each of these
            // nodes. The root is left out, so no prompt is asked for it.
            if (node != root && (rootClass == 1 || rootClass == 2))
                builtInPrompts << node;
            if (node.size() >= 3)
                features << u"node "_s + node;
        }

        // A class-3 root is walked like its nodes, while a class-2 root is skipped. The return
        // keeps both classes away from the code list check, which would report them for having
        // none.
        if (rootClass == 2 || rootClass == 3) {
            for (const QString& node : nodes) {
                if (node != root || rootClass == 3)
                    walkSectionNode(node, rootClass);
            }
            return;
        }
        const QStringList codes = splitCommaList(read(u"ListView"_s, u"code"_s + root));
        if (codes.isEmpty())
            problem(u"root %1 has no code list"_s.arg(root));
        // Only the four codes in noDialCodes count as features; other codes are checked further
        // down but not recorded.
        for (const QString& code : codes) {
            if (noDialCodes.contains(code))
                features << u"code "_s + code;
        }
        // Under class 0 the code does not depend on the node, so the root stands for all.
        const QStringList codedNodes = rootClass == 0 ? QStringList{root} : nodes;
        // Every node is paired with every code: a class-1 root with 3 nodes in all and 5 codes
        // makes 15 calls of walkCode. Under class 0 the same 5 codes make 5 calls.
        for (const QString& node : codedNodes) {
            for (qsizetype position = 0; position < codes.size(); ++position)
                walkCode(node, codes.at(position), int(position), OperationList::SecondKey,
                         OperationList::ThirdKey, nodeCoder(node, rootClass));
        }
    }

    // The [ListView] entry named after a key lists the digits that lead further down, and each
    // digit is appended to form the child's key. With W=0,3 and W0=1 the result is W, W0, W01, W3.
    // A key without an entry ends its branch.
    QStringList nodesBelow(const QString& key) const
    {
        QStringList nodes{key};
        for (const QString& digit : splitCommaList(read(u"ListView"_s, key)))
            nodes += nodesBelow(key + digit);
        return nodes;
    }

    void checkNodeKey(const QString& node, int rootClass, int layer)
    {
        // Looking at the last character is enough for a key built digit by digit, because
        // nodesBelow also returns each ancestor and the ancestor gets its own check.
        if (node.size() > 1 && (node.back() < u'0' || node.back() > u'9'))
            problem(u"node %1 is not reached by a digit"_s.arg(node));
        if (node.size() > 5)
            problem(u"node key %1 is longer than 5 characters"_s.arg(node));
        // The root counts as the first layer: with layer 3 the key 121 is allowed and 1211 is
        // reported.
        if (rootClass == 0 && node.size() > layer)
            problem(u"node %1 lies deeper than its layer %2"_s.arg(node).arg(layer));
    }

    using Coder = std::function<QString(const OperationChoices&)>;

    // Binds a node and its class so that walkCode and walkSectionNode need only supply choices.
    // The node is captured by value, but the coder also holds this object and must not outlive it.
    Coder nodeCoder(const QString& node, int rootClass) const
    {
        return [this, node, rootClass](const OperationChoices& choices) {
            return NodeCode(node, rootClass, choices,
                            [this](const QString& key) { return oper(key); });
        };
    }

    // A code of a code list: its caption, and the code of every choice its lists offer.
    void walkCode(const QString& where, const QString& code, int position, OperationList second,
                  OperationList third, const Coder& coder)
    {
        // A missing caption is reported, yet the walk goes on, so the code's lists are still
        // checked.
        if (oper(code).isEmpty())
            problem(u"code %1 has no [Oper] caption"_s.arg(code));
        textKeys << oper(code).left(4);
        // Here the code itself is both the tag its lists are found by and the first choice. In
        // walkSectionNode the first choice is a position number instead.
        walkFollowingLists(code, position, second, third,
                           [&](const QString& c1, const QString& c2) {
                               checkCode(where, coder, {code, c1, c2});
                           });
        // A node where nothing has been chosen yet must also give a usable three-character code.
        checkCode(where, coder, {});
    }

    // A node of a class-2 or class-3 root: its first list comes from [Oper] node + "_S".
    void walkSectionNode(const QString& node, int rootClass)
    {
        // For node W30 the tag is W30_S, and the keys of the second and third lists are built on
        // it in the same way as on a code.
        const QString tag = node + u"_S"_s;
        const QString first = oper(tag);
        // Checked before the early return, so that a node without any list is still coded once.
        checkCode(node, nodeCoder(node, rootClass), {});
        if (first.isEmpty())
            return;
        // The count is taken after series are expanded, so one entry in the template can stand for
        // many first choices.
        const qsizetype count = checkedExpansion(first, OperationList::FirstKey, tag).size();
        for (qsizetype position = 0; position < count; ++position) {
            const QString c0 = QString::number(position);
            // An entry such as W30_S0_2, for first choice 2 of node W30, is only noted as a
            // feature. Its value is not looked at.
            if (!oper(u"%1_S0_%2"_s.arg(node, c0)).isEmpty())
                features << u"_S0_"_s;
            walkFollowingLists(tag, int(position), OperationList::SecondKey,
                               OperationList::ThirdKey, [&](const QString& c1, const QString& c2) {
                                   checkCode(node, nodeCoder(node, rootClass), {c0, c1, c2});
                               });
        }
    }

    // The second and third lists behind one first choice, by the editor's lookup order.
    void walkFollowingLists(const QString& tag, int firstPosition, OperationList secondColumn,
                            OperationList thirdColumn,
                            const std::function<void(const QString&, const QString&)>& visit)
    {
        // A list under the tag plus 1 wins over one tied to the position. For tag E at position 4
        // the keys tried are E1 and then E_4; for tag W30_S at position 2 they are W30_S1 and then
        // W30_S_2.
        QString second = oper(tag + u'1');
        if (second.isEmpty()) {
            second = oper(tag + u'_' + QString::number(firstPosition));
            if (!second.isEmpty())
                features << u"second by position"_s;
        } else {
            features << u"second by tag 1"_s;
        }
        // Without a second list the first choice is complete by itself, so it is visited once with
        // both later choices empty.
        if (second.isEmpty()) {
            visit(QString(), QString());
            return;
        }
        const qsizetype secondCount = checkedExpansion(second, secondColumn, tag).size();
        for (qsizetype p = 0; p < secondCount; ++p) {
            const QString c1 = QString::number(p);
            collectSubstitution(tag, c1);
            // The third list is looked up for the second choice first: for tag E and second choice
            // 2 the key is E12.
            QString third = oper(tag + u'1' + c1);
            // A lone percent sign says that this second choice has no third list. It must be
            // tested before the fallback below, which would otherwise supply the list shared by
            // all second choices.
            if (third == u"%"_s) {
                features << u"third stop"_s;
                visit(c1, QString());
                continue;
            }
            // The key tag plus 1% holds a third list for every second choice without one of its
            // own: E12 is tried first, then E1%.
            if (third.isEmpty()) {
                third = oper(tag + u"1%"_s);
                if (!third.isEmpty())
                    features << u"third by 1%"_s;
            } else {
                features << u"third by position"_s;
            }
            // Neither key gave a list, so the second choice ends the chain and is visited with an
            // empty third.
            if (third.isEmpty()) {
                visit(c1, QString());
                continue;
            }
            const qsizetype thirdCount = checkedExpansion(third, thirdColumn, tag).size();
            for (qsizetype q = 0; q < thirdCount; ++q) {
                // The key names both choices: E12_3 belongs to second choice 2 and third choice 3
                // of tag E. Only its presence is recorded here; whether the resulting code is
                // usable shows in checkCode, through the visit.
                if (!oper(tag + u'1' + c1 + u'_' + QString::number(q)).isEmpty())
                    features << u"third substitution"_s;
                visit(c1, QString::number(q));
            }
        }
    }

    // Notes which kinds of substitution entry a template holds for one second choice. It reports
    // no problems; the results matter only to templatesUseEveryFeature.
    void collectSubstitution(const QString& tag, const QString& c1)
    {
        // For tag E and second choice 2 this reads E1_2. Only the values 000 and 001 are recorded,
        // each as a feature of its own.
        const QString value = oper(tag + u"1_"_s + c1);
        if (value == u"000"_s || value == u"001"_s)
            features << value;
        // Tags of section nodes have a further form that names the first choice too: W30_S1_0_2 is
        // node W30, first choice 0, second choice 2. Chopping the two characters of _S gives the
        // node back.
        if (tag.endsWith(u"_S"_s)) {
            const QString node = tag.chopped(2);
            // This loop and the next probe first choices 0 to 9 and the percent sign, whichever
            // first choice is being walked. That is enough to learn whether the template uses such
            // an entry at all.
            for (const QString& c0 : {QString::number(0), u"%"_s}) {
                if (!oper(u"%1_S1_%2_%3"_s.arg(node, c0, c1)).isEmpty())
                    features << u"_S1_"_s;
            }
            for (int c0 = 1; c0 < 10; ++c0) {
                if (!oper(u"%1_S1_%2_%3"_s.arg(node).arg(c0).arg(c1)).isEmpty())
                    features << u"_S1_"_s;
            }
        }
    }

    // The options of a list, after checking that each entry is a text key or a series the
    // editor numbers in this list.
    QList<OperationOption> checkedExpansion(const QString& list, OperationList column,
                                            const QString& tag)
    {
        // The entries are checked as written, before expansion, because the expanded options no
        // longer show which series they came from.
        for (const QString& entry : splitCommaList(list)) {
            if (entry.startsWith(u"%%%"_s)) {
                // The key is the four characters after the three percent signs: %%%4108 gives
                // 4108.
                const QString key = entry.mid(3, 4);
                // A known key is not enough. The series must also have a range in this column
                // under the template's own limits, so a key can be right in one list and reported
                // in another.
                if (!knownSeriesKeys.contains(key))
                    problem(u"%1 uses series %2, which the editor does not number"_s.arg(tag, key));
                else if (!seriesRange(key, column, m_limits))
                    problem(u"%1 uses series %2 in a list where it has no range"_s.arg(tag, key));
                features << u"series "_s + key;
                textKeys << key;
            } else {
                textKeys << entry.left(4);
            }
        }
        // Callers use the size of this result as their number of choices. An empty result is
        // reported here and makes their loops do nothing.
        const QList<OperationOption> options = expandOptionList(list, column, m_limits);
        if (options.isEmpty())
            problem(u"%1 has an option list without options"_s.arg(tag));
        return options;
    }

    // Every choice must give three characters a file name can carry.
    void checkCode(const QString& where, const Coder& coder, const OperationChoices& choices)
    {
        const QString described =
            u"%1 %2/%3/%4"_s.arg(where, choices.first, choices.second, choices.third);
        try {
            // The coder is the same NodeCode or NoDialCode the program offers, so what is tested
            // is the real coding of the template and not a copy of its rules.
            const QString code = coder(choices);
            static const QString forbidden = uR"(\/:*?"<>|)"_s;
            // The code must be exactly three characters from 33 to 126, which shuts out the space
            // and control characters, and none of those a Windows file name forbids. The percent
            // sign passes, and names such as 1%%%%G%%.mp3 depend on it.
            bool printable = code.size() == 3;
            for (QChar c : code)
                printable =
                    printable && c.unicode() > 32 && c.unicode() < 127 && !forbidden.contains(c);
            if (!printable)
                problem(u"choices %1 give the code \"%2\""_s.arg(described, code));
        } catch (const Error& error) {
            // Turning the exception into a problem lets the walk go on to the remaining choices,
            // and names the choices that raised it.
            problem(u"choices %1 cannot be coded: %2"_s.arg(described, error.description()));
        }
    }

    int m_model;
    QString m_path;
    // Sets how far a series expands, so the same option list can give different counts under two
    // models.
    SeriesLimits m_limits;
};

// Sorted again with QStringList::sort because the expected lists are sorted that way. The default
// order of QDir ignores case, so relying on it could make two equal sets of names compare as
// different.
QStringList fileNamesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    return names;
}

// Accepts a leading ID3 tag or an MPEG frame header, which starts with eleven set bits: 0xFF and
// then the top three bits of the next byte. FF FB passes, since FB and E0 give E0. What follows is
// not examined.
bool isMp3(const QByteArray& bytes)
{
    if (bytes.startsWith("ID3"))
        return true;
    return bytes.size() > 2 && quint8(bytes[0]) == 0xFF && (quint8(bytes[1]) & 0xE0) == 0xE0;
}

// The program folder's build tool of that name, run to the end.
int runBuildTool(const QString& tool, const QStringList& arguments, QString* errorText = nullptr)
{
    QProcess process;
    process.start(buildDataFolder + u'/' + tool, arguments);
    // A tool that cannot be started also ends up here, as waitForFinished then returns false. The
    // result of -1 keeps that, a timeout and a crash apart from the exit codes a test expects. The
    // error text is left untouched in the first two cases.
    if (!process.waitForFinished(60000))
        return -1;
    if (errorText)
        *errorText = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Runs the script that creates the catalogue, the two libraries and the ogm folder, in script mode
// without a build. The definitions have to stand before -P, or cmake does not pass them to the
// script.
int runUserDataScript(const QString& folder)
{
    QProcess process;
    // If cmake is not on the search path this is an empty name, the process does not start, and
    // the function returns -1.
    process.start(QStandardPaths::findExecutable(u"cmake"_s),
                  {u"-DPROGRAM_FOLDER="_s + folder, u"-DDATA_DIR="_s + dataSourceFolder,
                   u"-DMAKE_CATALOGUE="_s + buildDataFolder + u"/ivrdesk_makecatalogue"_s, u"-P"_s,
                   dataSourceFolder + u"/installuserdata.cmake"_s});
    if (!process.waitForFinished(60000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Runs the script for the settings, templates, language files and tones. The language folder is
// the one in the build tree, because that is where the encoded .lng files lie; the sources hold
// only UTF-8 .ini files.
int runReadOnlyDataScript(const QString& folder)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(u"cmake"_s),
                  {u"-DPROGRAM_FOLDER="_s + folder, u"-DDATA_DIR="_s + dataSourceFolder,
                   u"-DLANGUAGE_DIR="_s + buildDataFolder + u"/lang"_s, u"-P"_s,
                   dataSourceFolder + u"/installreadonlydata.cmake"_s});
    if (!process.waitForFinished(60000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Turns a copy of the installed folder into a new installation: the part that belongs to the
// user once it exists is made again from the sources, as on a first build, so that what a user
// did in the build's program folder does not show here.
bool renewUserData(const test::TemporaryProgramFolder& folder)
{
    // The catalogue and the folders have to go before the script runs, because it creates only
    // what is missing and would leave existing ones as they are.
    QFile::remove(folder.filePath(u"config/kvt.mdb"_s));
    for (const QString& userFolder : {u"Default"_s, u"MultiSegment"_s, u"ogm"_s})
        QDir(folder.filePath(userFolder)).removeRecursively();
    return runUserDataScript(folder.path()) == 0;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Some tests read the installed program folder directly; those that make
// voice files or change data work on a temporary folder, so they leave the build's own folder
// alone and do not depend on each other's order.
class TestDeliveredData : public QObject
{
    Q_OBJECT

private slots:
    void globalSettingsListTheModels()
    {
        // Model indexes run from 0 without gaps, so every number below the count must have both a
        // name and a template file.
        const int count = globalModelCount();
        QVERIFY2(count >= 4, qPrintable(u"%1 models"_s.arg(count)));
        Installation installation;
        installation.programFolder = programFolder;
        const Settings settings(installation);
        QCOMPARE(settings.ReadGlobalPbxValue(u"p0"_s, QString()), u"M408J-TQ"_s);
        QSet<QString> names;
        for (int model = 0; model < count; ++model) {
            const QString name =
                settings.ReadGlobalPbxValue(u"p"_s + QString::number(model), QString());
            QVERIFY2(!name.isEmpty(), qPrintable(u"p%1 is missing"_s.arg(model)));
            names << name;
            QVERIFY(QFileInfo(installation.templatePath(model)).isFile());
        }
        // The set drops repeated names, so equal sizes prove that no two models share one.
        QCOMPARE(names.size(), count);
    }

    // One row per model, so that a failure names the model and the others are still checked.
    void templatesKeepTheGrammar_data()
    {
        QTest::addColumn<int>("model");
        for (int model = 0; model < globalModelCount(); ++model)
            QTest::addRow("model %d", model) << model;
    }

    void templatesKeepTheGrammar()
    {
        QFETCH(int, model);
        const TemplateWalk walk(model);
        QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(u'\n')));
    }

    void templateTextKeysExistInEveryLanguage()
    {
        // The keys of all models are merged first, so a key that several templates share is looked
        // up once per language.
        QSet<QString> keys;
        for (int model = 0; model < globalModelCount(); ++model)
            keys += TemplateWalk(model).textKeys;
        QStringList missing;
        for (const LanguageFile& language : languageFiles) {
            Installation installation;
            installation.programFolder = programFolder;
            installation.languageIndex = language.languageIndex;
            for (const QString& key : std::as_const(keys)) {
                // Every text a template refers to is expected in the section frmMain, whichever
                // window shows it.
                if (LoadText(installation, u"frmMain", key).isEmpty())
                    missing << language.name + u": "_s + key;
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));
    }

    // Between them the templates must let every branch of the editor and of Make meet data.
    void templatesUseEveryFeature()
    {
        // The union over all models counts: a feature needs to appear in only one template.
        QSet<QString> used;
        for (int model = 0; model < globalModelCount(); ++model)
            used += TemplateWalk(model).features;
        QStringList expected{u"class 0"_s,
                             u"class 1"_s,
                             u"class 2"_s,
                             u"class 3"_s,
                             u"class 4"_s,
                             u"second by tag 1"_s,
                             u"second by position"_s,
                             u"third by position"_s,
                             u"third by 1%"_s,
                             u"third stop"_s,
                             u"third substitution"_s,
                             u"000"_s,
                             u"001"_s,
                             u"_S0_"_s,
                             u"_S1_"_s,
                             u"node W00"_s,
                             u"node W30"_s};
        // These labels are built from the same lists TemplateWalk uses, so a key added to either
        // list is at once expected in some template.
        for (const QString& code : noDialCodes)
            expected << u"code "_s + code;
        for (const QString& key : knownSeriesKeys)
            expected << u"series "_s + key;
        QStringList missing;
        for (const QString& feature : expected) {
            if (!used.contains(feature))
                missing << feature;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));
    }

    void builtInPromptsExistForFixedMenus()
    {
        QSet<QString> nodes;
        for (int model = 0; model < globalModelCount(); ++model)
            nodes += TemplateWalk(model).builtInPrompts;
        // Without this check an empty set would skip the loop below and the test would pass
        // without having looked at a single prompt.
        QVERIFY(!nodes.isEmpty());
        for (const QString& node : std::as_const(nodes)) {
            const QString path = programFolder + u"/tone/"_s + node + u".mp3"_s;
            QVERIFY2(isMp3(contentsOf(path)), qPrintable(path));
        }
    }

    // The code page travels as an int column and is cast back in the test.
    void languageFilesMatchTheirSources_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("codePage");
        for (const LanguageFile& language : languageFiles)
            QTest::newRow(qPrintable(language.name)) << language.name << int(language.codePage);
    }

    // The installed bytes hold exactly the source text and survive their code page both ways.
    void languageFilesMatchTheirSources()
    {
        QFETCH(QString, name);
        QFETCH(int, codePage);
        const QByteArray installed = contentsOf(programFolder + u"/config/"_s + name + u".lng"_s);
        const QString source =
            QString::fromUtf8(contentsOf(dataSourceFolder + u"/lang/"_s + name + u".ini"_s));
        // A missing source reads as empty text, and would then compare equal to an installed file
        // that is missing too.
        QVERIFY(!source.isEmpty());
        const QString decoded = decodeText(installed, CodePage(codePage));
        QCOMPARE(decoded, source);
        // Decoding alone could hide bytes that differ but mean the same character. Encoding the
        // text again has to give back the installed file byte for byte.
        QCOMPARE(encodeText(decoded, CodePage(codePage)), installed);
    }

    // Uses the same rows. Only the name is fetched, because the check counts bytes and needs no
    // code page.
    void languageValuesFitTheirBuffer_data() { languageFilesMatchTheirSources_data(); }

    void languageValuesFitTheirBuffer()
    {
        QFETCH(QString, name);
        const QByteArray installed = contentsOf(programFolder + u"/config/"_s + name + u".lng"_s);
        QStringList tooLong;
        // Splitting raw bytes is sound here because the second byte of a GBK or Big5 character is
        // 0x40 or higher, so neither a line feed nor an equals sign can be part of one.
        for (const QByteArray& line : installed.split('\n')) {
            const QByteArray entry = line.trimmed();
            const qsizetype equals = entry.indexOf('=');
            // Comments, section headings and lines without an equals sign carry no value.
            if (entry.startsWith(';') || entry.startsWith('[') || equals < 0)
                continue;
            // The limit is in bytes, not characters: 253 pass and 254 fail, so a text of 127
            // two-byte Chinese characters is already too long. The language tool refuses the same
            // length.
            if (entry.mid(equals + 1).trimmed().size() >= 254)
                tooLong << QString::fromLatin1(entry.left(equals));
        }
        QVERIFY2(tooLong.isEmpty(), qPrintable(tooLong.join(u", "_s)));
    }

    void languagesHoldTheSameKeys()
    {
        auto keysOf = [](const LanguageFile& language) {
            const QString path = programFolder + u"/config/"_s + language.name + u".lng"_s;
            ProfileStore& store = ProfileStore::shared();
            QStringList all;
            for (const QString& section : store.sections(path, language.codePage)) {
                // The section is put in lower case, so a different spelling of a section name does
                // not count as a difference. Keys are compared exactly.
                for (const QString& key : store.keys(path, section, language.codePage))
                    all << section.toLower() + u'/' + key;
            }
            all.sort();
            return all;
        };
        const QStringList english = keysOf(languageFiles.at(0));
        // Files that could not be read would give three equal empty lists; this makes sure there
        // is something to compare.
        QVERIFY(english.size() > 100);
        QCOMPARE(keysOf(languageFiles.at(1)), english);
        QCOMPARE(keysOf(languageFiles.at(2)), english);
    }

    void windowTextsExistInEveryLanguage_data()
    {
        QTest::addColumn<int>("languageIndex");
        for (const LanguageFile& language : languageFiles)
            QTest::newRow(qPrintable(language.name)) << language.languageIndex;
    }

    void windowTextsExistInEveryLanguage()
    {
        QFETCH(int, languageIndex);
        Installation installation;
        installation.programFolder = programFolder;
        installation.languageIndex = languageIndex;
        QStringList missing;
        // All gaps of a language are gathered into one message, each as section/key.
        for (const auto& [section, keys] : windowTextKeys()) {
            for (const QString& key : keys) {
                if (LoadText(installation, section, key).isEmpty())
                    missing << section + u'/' + key;
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));
        // The common section is asked for in both spellings.
        QCOMPARE(LoadText(installation, u"Public", u"2000"),
                 LoadText(installation, u"public", u"2000"));
    }

    void chineseFilesAreTranslated()
    {
        // Sets up a fresh Installation for each lookup, so the three languages can be read side by
        // side.
        auto text = [](int languageIndex, const QString& section, const QString& key) {
            Installation installation;
            installation.programFolder = programFolder;
            installation.languageIndex = languageIndex;
            return LoadText(installation, section, key);
        };
        // Delete and rename are written differently in the two Chinese scripts.
        QVERIFY(text(1, u"frmMdiMain"_s, u"1002"_s) != text(2, u"frmMdiMain"_s, u"1002"_s));
        // A Chinese file that still held the English text would pass the tests for keys and
        // length, but fails here.
        QVERIFY(text(1, u"frmMdiMain"_s, u"1002"_s) != text(0, u"frmMdiMain"_s, u"1002"_s));
        // Comparing with the exact text also shows that the file is decoded with the right code
        // page, which the two inequalities above cannot tell.
        QCOMPARE(text(1, u"frmMdiMain"_s, u"1003"_s), u"重命名语音库(&R)"_s);
    }

    void catalogueHoldsTheDeliveredLibraries()
    {
        test::TemporaryProgramFolder folder(test::ProgramData::Installed);
        // Looks at the copy as it was installed, before it is renewed. A user may have changed the
        // libraries there, so only an empty catalogue counts as a failure; the exact contents are
        // checked after the renewal.
        QVERIFY(!Catalogue(folder.installation().cataloguePath()).ListLibraries().isEmpty());
        QVERIFY(renewUserData(folder));
        const Installation installation = folder.installation();
        Catalogue catalogue(installation.cataloguePath());
        const QList<LibraryEntry> libraries = catalogue.ListLibraries();
        QCOMPARE(libraries.size(), 2);
        QCOMPARE(libraries.at(0).name, u"Default"_s);
        QCOMPARE(libraries.at(0).type, int(LibraryType::Default));
        QCOMPARE(libraries.at(1).name, u"MultiSegment"_s);
        QCOMPARE(libraries.at(1).type, int(LibraryType::MultiSegment));
        // An absent current library turns into an empty name, which makes the comparison fail with
        // a readable message.
        QCOMPARE(catalogue.FindCurrentLibrary().value_or(QString()), u"Default"_s);

        // A catalogue entry is of use only with its folder, so each library must have its settings
        // and its source folder, and an output folder holding nothing that Make has yet to
        // produce.
        for (const LibraryEntry& library : libraries) {
            QVERIFY(isValidLibraryName(library.name));
            const QString libraryFolder = installation.libraryFolder(library.name);
            QVERIFY(QFileInfo(libraryFolder + u"/config.ini"_s).isFile());
            QVERIFY(QFileInfo(libraryFolder + u"/src"_s).isDir());
            QVERIFY(QDir(libraryFolder + u"/RAZUDUZU"_s).isEmpty());
        }
        Installation multiSegment = folder.installation(u"MultiSegment"_s);
        // The library's own settings must name model 2, whose template then supplies its menus.
        QCOMPARE(Settings(multiSegment).ReadLibraryValue(u"PbxType"_s, u"jx"_s, QString()), u"2"_s);
        QVERIFY(QDir(installation.ogmOutputFolder()).isEmpty());
    }

    void toneIsAShortPcmWave()
    {
        const QByteArray wave = contentsOf(programFolder + u"/tone/SFTONE.wav"_s);
        // The size has to be checked first: the numbers at offsets 20 and 40 are read straight
        // from memory and need the full 44-byte header.
        QVERIFY(wave.size() > 44 && wave.size() < 64 * 1024);
        QVERIFY(wave.startsWith("RIFF"));
        // In the plain layout the RIFF mark and a length fill bytes 0 to 7, then come WAVE and the
        // format chunk. The format tag stands at 20, the data mark at 36 and the data length at
        // 40.
        QCOMPARE(wave.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<quint16>(wave.constData() + 20), quint16(1)); // PCM
        QCOMPARE(wave.mid(36, 4), QByteArray("data"));
        const quint32 dataBytes = qFromLittleEndian<quint32>(wave.constData() + 40);
        QVERIFY(dataBytes > 0);
        // The samples must run exactly to the end of the file, with no further chunk after them:
        // 8000 data bytes mean a file of 8044.
        QCOMPARE(qsizetype(dataBytes) + 44, wave.size());
    }

    void promptsArePlayableMp3()
    {
        test::TemporaryProgramFolder installed(test::ProgramData::Installed);
        QVERIFY(renewUserData(installed));
        QStringList problems;
        int prompts = 0;
        for (const QString& folder : {u"tone"_s, u"ogm/src"_s, u"Default/src"_s}) {
            QDirIterator files(installed.filePath(folder), {u"*.mp3"_s}, QDir::Files);
            while (files.hasNext()) {
                const QString path = files.next();
                const QByteArray bytes = contentsOf(path);
                ++prompts;
                // The start of a file says little about the rest, so one below 1000 bytes is
                // reported even when it begins like an MP3.
                if (!isMp3(bytes) || bytes.size() < 1000)
                    problems << path;
            }
        }
        // The iterator finds nothing in a missing folder and reports no error, so the count is
        // what shows that there were prompts to check.
        QVERIFY(prompts >= 20);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u", "_s)));

        // The second half looks at the source tree instead of the program folder: all MP3 and WAV
        // files below it must stay under 1048576 bytes together.
        qint64 committedAudio = 0;
        QDirIterator audio(dataSourceFolder, {u"*.mp3"_s, u"*.wav"_s}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (audio.hasNext())
            committedAudio += QFileInfo(audio.next()).size();
        QVERIFY2(committedAudio < 1024 * 1024, qPrintable(QString::number(committedAudio)));
    }

    void defaultLibraryMakesOutOfTheBox()
    {
        test::TemporaryProgramFolder folder(test::ProgramData::Installed);
        QVERIFY(renewUserData(folder));
        const Installation installation = folder.installation(u"Default"_s);
        const Settings settings(installation);
        MenuTree tree;
        // The tree has to be built before collectionOrder() is asked for, since that order is what
        // MenuMake receives as its input.
        tree.BuildMenuTree(settings);
        const MenuMakeInputs inputs{tree.collectionOrder(), LoadSystemSettings(settings)};

        const qint32 sizeTotal = MenuMake(settings, inputs);

        const QString output = installation.libraryFolder(u"Default"_s) + u"/RAZUDUZU"_s;
        // Each name is the node key filled up with percent signs to five characters, followed by
        // the three-character code. 21U%%R1% is node 21U with code R1%, and Y40006AP is node Y4000
        // with code 6AP. This is why checkNodeKey limits keys to 5 characters and checkCode wants
        // exactly 3.
        QStringList expected{
            u"SFTONE.wav"_s,   u"1%%%%G%%.mp3"_s, u"1U%%%O%%.mp3"_s, u"11%%%E@@.mp3"_s,
            u"21%%%N%%.mp3"_s, u"21U%%R1%.mp3"_s, u"211%%E@A.mp3"_s, u"221%%F20.mp3"_s,
            u"01%%%O%%.mp3"_s, u"2%%%%G%%.mp3"_s, u"2U%%%V19.mp3"_s, u"12%%%V@@.mp3"_s,
            u"02%%%O%%.mp3"_s, u"L1%%%R0%.mp3"_s, u"L2%%%O%%.mp3"_s, u"W0%%%1%%.mp3"_s,
            u"W00%%111.mp3"_s, u"W01%%0%%.mp3"_s, u"W02%%0%%.mp3"_s, u"W03%%0%%.mp3"_s,
            u"W04%%0%%.mp3"_s, u"W3%%%3%%.mp3"_s, u"W30%%032.mp3"_s, u"X1%%%%%%.mp3"_s,
            u"X10%%%%%.mp3"_s, u"Y40006AP.mp3"_s};
        expected.sort();
        QCOMPARE(fileNamesIn(output), expected);

        const QString source = installation.libraryFolder(u"Default"_s) + u"/src/"_s;
        // A node of the user's menu must carry the library's own recording, while the fixed node
        // W00 below takes its prompt from the tone folder.
        QCOMPARE(contentsOf(output + u"/1%%%%G%%.mp3"_s), contentsOf(source + u"welcome.mp3"_s));
        QCOMPARE(contentsOf(output + u"/W00%%111.mp3"_s),
                 contentsOf(installation.toneFolder() + u"/W00.mp3"_s));
        // This node is delivered as an empty file. A missing file would report size 0 as well, but
        // the comparison of names above has already shown that it exists.
        QCOMPARE(QFileInfo(output + u"/211%%E@A.mp3"_s).size(), 0);
        qint64 copied = 0;
        for (const QString& name : expected)
            copied += QFileInfo(output + u'/' + name).size();
        // MenuMake must return the bytes of all files it produced, including the tone and the
        // empty one.
        QCOMPARE(qint64(sizeTotal), copied);
    }

    void multiSegmentLibraryMakesOutOfTheBox()
    {
        test::TemporaryProgramFolder folder(test::ProgramData::Installed);
        QVERIFY(renewUserData(folder));
        const Installation installation = folder.installation(u"MultiSegment"_s);
        const Settings settings(installation);

        // The plan is read back from the stored settings and written without any editor. Unlike
        // MenuMake, this fills the common ogm output folder and not the library's own RAZUDUZU.
        writeVoiceSet(storedSegmentPlan(settings));

        // The names follow the same pattern of five and three characters: 0A%%%EZ0 is key 0A with
        // code EZ0.
        QStringList expected{u"SFTONE.wav"_s,   u"A%%%%G%%.mp3"_s, u"W03%%0%%.mp3"_s,
                             u"W04%%0%%.mp3"_s, u"W01%%0%%.mp3"_s, u"W02%%0%%.mp3"_s,
                             u"W00%%111.mp3"_s, u"0A%%%EZ0.mp3"_s, u"1A%%%E@@.mp3"_s,
                             u"2A%%%E@A.mp3"_s, u"3A%%%F00.mp3"_s, u"9A%%%E@G.mp3"_s};
        expected.sort();
        QCOMPARE(fileNamesIn(installation.ogmOutputFolder()), expected);
        QCOMPARE(contentsOf(installation.ogmOutputFolder() + u"/A%%%%G%%.mp3"_s),
                 contentsOf(installation.ogmSourceFolder() + u"/greeting.mp3"_s));
    }

    // A rebuild refreshes the installed data but keeps what belongs to the user.
    void userDataIsCreatedOnlyWhenMissing()
    {
        test::TemporaryProgramFolder folder;
        // The first run starts in a folder that was set up without the installed data, so it has
        // to create everything checked below.
        QCOMPARE(runUserDataScript(folder.path()), 0);
        const Installation installation = folder.installation(u"Default"_s);
        QVERIFY(QFileInfo(installation.cataloguePath()).isFile());
        QVERIFY(
            QFileInfo(installation.libraryFolder(u"MultiSegment"_s) + u"/config.ini"_s).isFile());
        QVERIFY(QFileInfo(installation.ogmSourceFolder() + u"/greeting.mp3"_s).isFile());

        // From here the test plays the user: it changes the settings, removes an output folder,
        // deletes a delivered prompt and adds a library. The second run must treat each of these
        // in its own way.
        folder.writeFile(u"Default/config.ini"_s, "[PbxType]\njx=1\n");
        QVERIFY(
            QDir(installation.libraryFolder(u"Default"_s) + u"/RAZUDUZU"_s).removeRecursively());
        QVERIFY(QFile::remove(installation.ogmSourceFolder() + u"/greeting.mp3"_s));
        {
            // The scope destroys the catalogue object before the script starts, so the test does
            // not hold the file while another process works on it.
            Catalogue catalogue(installation.cataloguePath());
            catalogue.AddLibrary(u"Mine"_s);
        }

        // The changed settings stay and the output folder comes back. The deleted prompt does not
        // return, because the ogm folder still exists, and the added library remains in the
        // catalogue.
        QCOMPARE(runUserDataScript(folder.path()), 0);
        QCOMPARE(folder.readFile(u"Default/config.ini"_s), QByteArray("[PbxType]\njx=1\n"));
        QVERIFY(QFileInfo(installation.libraryFolder(u"Default"_s) + u"/RAZUDUZU"_s).isDir());
        QVERIFY(!QFileInfo::exists(installation.ogmSourceFolder() + u"/greeting.mp3"_s));
        Catalogue catalogue(installation.cataloguePath());
        // The fallback of -1 tells a library that has vanished from one whose type really is 0.
        QCOMPARE(catalogue.GetLibraryType(u"Mine"_s).value_or(-1), 0);
    }

    // A delivered library that the user renamed is not made again under its old name.
    void renamedLibraryIsNotMadeAgain()
    {
        test::TemporaryProgramFolder folder;
        QCOMPARE(runUserDataScript(folder.path()), 0);
        const Installation installation = folder.installation(u"Default"_s);
        // The folder and the catalogue entry are both renamed, so the two agree when the script
        // runs again.
        QVERIFY(QDir(folder.path()).rename(u"Default"_s, u"Office"_s));
        {
            Catalogue catalogue(installation.cataloguePath());
            catalogue.RenameLibrary(u"Default"_s, u"Office"_s);
        }

        QCOMPARE(runUserDataScript(folder.path()), 0);
        // A script that went by the missing folder alone would create Default anew here, beside
        // the renamed library.
        QVERIFY(!QFileInfo::exists(installation.libraryFolder(u"Default"_s)));
        QVERIFY(QFileInfo(installation.libraryFolder(u"Office"_s) + u"/config.ini"_s).isFile());
    }

    // Each row names an installed file, the source it must equal afterwards, and whether it is
    // removed or overwritten beforehand.
    void readOnlyDataIsRefreshed_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("removed");
        const QString templateSource = dataSourceFolder + u"/templates/2/config.ini"_s;
        // The comparison needs the encoded file from the build tree; the .ini in the sources has
        // other bytes.
        const QString languageSource = buildDataFolder + u"/lang/big5.lng"_s;
        const QString toneSource = dataSourceFolder + u"/tone/W00.mp3"_s;
        QTest::newRow("changed global settings")
            << u"config/config.ini"_s << dataSourceFolder + u"/config/config.ini"_s << false;
        QTest::newRow("changed template") << u"config/2/config.ini"_s << templateSource << false;
        QTest::newRow("removed template") << u"config/2/config.ini"_s << templateSource << true;
        QTest::newRow("changed language") << u"config/big5.lng"_s << languageSource << false;
        QTest::newRow("removed language") << u"config/big5.lng"_s << languageSource << true;
        QTest::newRow("changed tone") << u"tone/W00.mp3"_s << toneSource << false;
        QTest::newRow("removed tone") << u"tone/W00.mp3"_s << toneSource << true;
    }

    // The build puts back read-only data that was changed or removed in the program folder.
    void readOnlyDataIsRefreshed()
    {
        QFETCH(QString, installed);
        QFETCH(QString, source);
        QFETCH(bool, removed);
        test::TemporaryProgramFolder folder(test::ProgramData::Installed);
        // The overwriting text differs from every source in the rows, so equality at the end can
        // only come from the script having replaced the file.
        if (removed)
            QVERIFY(QFile::remove(folder.filePath(installed)));
        else
            folder.writeFile(installed, "[PbxType]\njx=9\n");

        QCOMPARE(runReadOnlyDataScript(folder.path()), 0);
        QCOMPARE(folder.readFile(installed), contentsOf(source));
    }

    void languageToolRefusesWhatTheCodePageCannotHold_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<QString>("expectedError");
        QTest::newRow("emoji in GBK") << QByteArray("[public]\n1000=ok\n2000=\xF0\x9F\x98\x80\n")
                                      << u"936"_s << u":3: text that code page 936 cannot hold"_s;
        QTest::newRow("chinese in the western code page")
            << QByteArray("[public]\n1000=\xE8\xAF\xAD\n") << u"1252"_s
            << u":2: text that code page 1252 cannot hold"_s;
        // 254 bytes is the shortest value refused, the same limit languageValuesFitTheirBuffer
        // applies to the installed files.
        QTest::newRow("value longer than a lookup returns")
            << QByteArray("[public]\n1000=" + QByteArray(254, 'x') + "\n") << u"1252"_s
            << u":2: value of 254 bytes"_s;
        QTest::newRow("unknown code page")
            << QByteArray("[public]\n") << u"437"_s << u"unknown code page 437"_s;
    }

    void languageToolRefusesWhatTheCodePageCannotHold()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, codePage);
        QFETCH(QString, expectedError);
        test::TemporaryProgramFolder folder;
        folder.writeFile(u"source.ini"_s, source);
        QString errorText;
        const int exitCode = runBuildTool(
            u"ivrdesk_encodelanguage"_s,
            {folder.filePath(u"source.ini"_s), folder.filePath(u"out.lng"_s), codePage},
            &errorText);
        // Exactly 1 is asked for, because runBuildTool returns -1 when the tool did not run, hung
        // or crashed, and that must not pass for a refusal.
        QCOMPARE(exitCode, 1);
        // Only part of the message is compared, since the temporary path in front of the line
        // number differs from run to run.
        QVERIFY2(errorText.contains(expectedError), qPrintable(errorText));
        // A refused source must leave no output behind, or a later build step could take a
        // half-written language file for a finished one.
        QVERIFY(!QFileInfo::exists(folder.filePath(u"out.lng"_s)));
    }
};

// Creates a QCoreApplication without any window system, so the test also runs on a machine with no
// display. The .moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestDeliveredData)
#include "tst_delivereddata.moc"
