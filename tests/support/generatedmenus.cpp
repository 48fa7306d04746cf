/*
 * Replaces the day menu in a settings text with a large generated one. withGeneratedDayMenu first
 * builds the new lines for the key lists, the choices and the no-dial handling, then copies the
 * settings line by line, dropping old menu lines and putting the new ones in their sections. For
 * varied menus, a running index picks the prompt, operation and no-dial choice of each key, so the
 * same input gives the same output.
 */
#include "support/generatedmenus.h"

#include <QByteArrayList>

namespace ivr::test {

namespace {

// The choices of the index-th generated menu: one operation of model 0's day menu after the
// other, with the second and third choices its lists offer.
QByteArrayList variedChoices(const QByteArray& key, int index)
{
    // Each entry is an operation followed by its further choices. With 14 operations and 5
    // prompts, which share no factor, the pairs repeat after 70 keys. Index 2 on key 1111 has an
    // empty prompt and "E,0,5", giving 1111_c0=E, 1111_c1=0 and 1111_c2=5.
    static const QByteArrayList operations = {"G",     "N",     "E,0,5", "F,1,3", "O",
                                              "V,0,2", "V,1,1", "V,2",   "M,3,2", "H,1,2",
                                              "R,2",   "B",     "Q,1",   ""};
    static const QByteArrayList prompts = {"welcome.mp3", "sales.mp3", "", "support.mp3",
                                           "night.mp3"};
    QByteArrayList values;
    if (const QByteArray prompt = prompts[index % prompts.size()]; !prompt.isEmpty())
        values << key + "=" + prompt;
    const QByteArrayList choice = operations[index % operations.size()].split(',');
    // Splitting the empty operation yields one empty part, so this check is what keeps a "_c0="
    // line from being written for it.
    for (qsizetype i = 0; i < choice.size() && !choice[i].isEmpty(); ++i)
        values << key + "_c" + QByteArray::number(i) + "=" + choice[i];
    if (index % 3 == 0 && key.size() <= 3)
        values << key + "_NoDial=1";
    return values;
}

QByteArrayList variedNoDialChoices(const QByteArray& key, int index)
{
    static const QByteArrayList noDial = {"O", "E,0,7", "R,1", "Q,0", "V,0,1", "F,2,1"};
    QByteArrayList values;
    // Has to stay the reverse of the _NoDial condition in variedChoices, so that a key has no-dial
    // lines exactly when it is marked for them.
    if (index % 3 != 0 || key.size() > 3)
        return values;
    // index is a multiple of 3 here, so dividing by 3 steps through the list one by one: index 6
    // takes "R,1" and, being even, adds night.mp3 too.
    const QByteArrayList choice = noDial[(index / 3) % noDial.size()].split(',');
    for (qsizetype i = 0; i < choice.size(); ++i)
        values << key + "_c" + QByteArray::number(i) + "=" + choice[i];
    if (index % 2 == 0)
        values << key + "=night.mp3";
    return values;
}

} // namespace

QByteArray withGeneratedDayMenu(const QByteArray& settings, GeneratedChoices choices)
{
    const QByteArray newline = settings.contains("\r\n") ? "\r\n" : "\n";
    const QByteArray digits = "1234567890";
    const bool varied = choices == GeneratedChoices::EveryOperation;
    QList<QByteArray> lists{"1=1,2,3,4,5,6,7,8,9,0"};
    QList<QByteArray> values{"1=welcome.mp3", "1_c0=G", "1_NoDial=1"};
    QList<QByteArray> noDialValues;
    int index = 0;
    // With Transfers the given lines are used as they are and noDialValues stays empty; otherwise
    // they are ignored and the index chooses.
    const auto add = [&](const QByteArray& key, const QByteArrayList& transfers) {
        if (!varied) {
            values << transfers;
            return;
        }
        values << variedChoices(key, index);
        noDialValues << variedNoDialChoices(key, index);
        ++index;
    };
    // Keys are numbered depth first: 11 is 0, 111 is 1, 1111 is 2, 1112 is 3 and 112 is 4. Each
    // first digit takes 31 numbers, so 12 gets 31.
    for (const char a : digits) {
        const QByteArray menu = "1" + QByteArray(1, a);
        lists << menu + "=1,2,3,4,5,6,7,8,9,0";
        add(menu, {menu + "=sales.mp3", menu + "_c0=G"});
        for (const char b : digits) {
            const QByteArray below = menu + b;
            lists << below + "=1,2";
            add(below, {below + "=support.mp3", below + "_c0=G"});
            for (const char c : QByteArray("12")) {
                const QByteArray key = below + c;
                add(key, {key + "_c0=E", key + "_c1=0", key + "_c2=0"});
            }
        }
    }
    QList<QByteArray> lines;
    QByteArray section;
    for (const QByteArray& line : settings.split('\n')) {
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        if (text.startsWith('['))
            section = text;
        // The new lists go in at the old "1=" line, so settings without that line in [ListView]
        // get none.
        if (section == "[ListView]" && text.startsWith("1=")) {
            lines << lists;
            continue;
        }
        // Old lines have to go, or they would stand beside generated ones for the same keys. With
        // Transfers just those of menu 12 leave [NoDial], and others, such as the root's, stay.
        const bool replaced =
            (section == "[ListView]" && text.startsWith("12=")) ||
            (section == "[FileName]" && text.startsWith('1')) ||
            (section == "[NoDial]" && (varied ? text.startsWith('1') : text.startsWith("12_")));
        if (replaced)
            continue;
        lines << text;
        if (text == "[FileName]")
            lines << values;
        if (text == "[NoDial]")
            lines << noDialValues;
    }
    return lines.join(newline);
}

} // namespace ivr::test
