/*
 * Builds the bash completion script by filling five markers in a fixed template. The helpers turn
 * the verb table and the tool's options into word lists and branches of bash case statements, and
 * bashCompletion puts these in place of the markers. In the shell, _ivrdesk_cli first scans the
 * words before the cursor for the verb and for an option still waiting for its value. It then
 * offers option names, verbs, actions or values, and leaves the look-up of values by kind to
 * _ivrdesk_cli_value.
 */
#include "cli/bashcompletion.h"

#include "cli/options.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

// These words are the case labels in _ivrdesk_cli_value, so a new kind needs its branch there too.
// "none" has no branch, which is how free text comes to offer nothing.
QString kindName(ValueKind kind)
{
    switch (kind) {
    case ValueKind::None:
    case ValueKind::Text:
        break;
    case ValueKind::File:
        return u"file"_s;
    case ValueKind::Folder:
        return u"folder"_s;
    case ValueKind::Library:
        return u"library"_s;
    case ValueKind::CodePage:
        return u"codepage"_s;
    case ValueKind::Language:
        return u"language"_s;
    case ValueKind::Verb:
        return u"verb"_s;
    }
    return u"none"_s;
}

QStringList longNames(const QList<OptionSpec>& options)
{
    QStringList names;
    for (const OptionSpec& option : options)
        names.append(option.name);
    return names;
}

// "verb --option) kind=...;;" for every valued option, the tool's under every verb.
QString valueKinds(const QList<Verb>& verbs)
{
    // The script matches "$verb $option" against these lines and bash takes the first match, so
    // order counts: a verb's own option comes before a tool option of the same name. For call,
    // --set gives "call --set") kind=folder.
    QString cases;
    for (const Verb& verb : verbs) {
        for (const OptionSpec& option : verb.options) {
            if (!option.value.isEmpty())
                cases += u"    \"%1 %2\") kind=%3 ;;\n"_s.arg(verb.name, option.name,
                                                              kindName(option.kind));
        }
    }
    for (const OptionSpec& option : toolOptions()) {
        // An empty value text marks a plain flag, which gets no line. The leading * matches
        // whatever verb stands before the blank, or none.
        if (!option.value.isEmpty())
            cases += u"    *\" %1\") kind=%2 ;;\n"_s.arg(option.name, kindName(option.kind));
    }
    // Before the verb, an option is known by the first verb that has it.
    QStringList seen;
    for (const Verb& verb : verbs) {
        for (const OptionSpec& option : verb.options) {
            if (option.value.isEmpty() || seen.contains(option.name))
                continue;
            seen.append(option.name);
            // The pattern starts with a blank because $verb is still empty there, which makes the
            // matched text " --set".
            cases += u"    \" %1\") kind=%2 ;;\n"_s.arg(option.name, kindName(option.kind));
        }
    }
    return cases;
}

// One branch a verb, setting the three shell variables that _ivrdesk_cli reads after its scan.
// Each branch ends in a newline because @FACTS@ shares its template line with the closing esac.
QString verbFacts(const QList<Verb>& verbs)
{
    QString cases;
    for (const Verb& verb : verbs) {
        cases += u"    %1) options=\"%2\" actions=\"%3\" operandKind=%4 ;;\n"_s.arg(
            verb.name, longNames(verb.options).join(u' '), verb.actions.join(u' '),
            kindName(verb.operands));
    }
    return cases;
}

// The scan skips the word after one of these names as its value. A flag listed here would swallow
// the verb or operand that follows it. The names are pooled over the verbs, so a name should take
// a value under all of them or under none.
QStringList valuedNames(const QList<Verb>& verbs)
{
    QStringList names;
    for (const OptionSpec& option : toolOptions()) {
        if (!option.value.isEmpty())
            names.append(option.name);
    }
    for (const Verb& verb : verbs) {
        for (const OptionSpec& option : verb.options) {
            if (!option.value.isEmpty() && !names.contains(option.name))
                names.append(option.name);
        }
    }
    return names;
}

QStringList verbNames(const QList<Verb>& verbs)
{
    QStringList names;
    for (const Verb& verb : verbs)
        names.append(verb.name);
    return names;
}

} // namespace

QString bashCompletion(const QList<Verb>& verbs)
{
    // The shell functions share state through bash's dynamic scoping: _ivrdesk_cli_value reads
    // program and home, which are locals of its caller, so that the library names come from the
    // catalogue of the --home already typed. These locals must keep their names in both functions.
    QString script =
        uR"(# Tab completion of ivrdesk-cli in bash, written by "ivrdesk-cli completion bash" from the
# same table as its parsing and its help.

_ivrdesk_cli_value()
{
    # $1: the kind of value, $2: what is typed of it, $3: what goes in front of each answer.
    local kind=$1 typed=$2 prefix=$3 found=()
    case $kind in
    codepage) mapfile -t found < <(compgen -W "936 950 1252" -- "$typed") ;;
    language) mapfile -t found < <(compgen -W "en zh yue" -- "$typed") ;;
    verb) mapfile -t found < <(compgen -W "@VERBS@" -- "$typed") ;;
    library)
        # One name a line: a name may hold blanks.
        local names
        names=$("$program" "${home[@]}" libraries 2>/dev/null) || names=""
        mapfile -t found < <(IFS=$'\n' && compgen -W "$names" -- "$typed")
        local i
        for i in "${!found[@]}"; do
            found[i]=$(printf '%q' "${found[i]}")
        done
        ;;
    folder)
        compopt -o filenames 2>/dev/null
        mapfile -t found < <(compgen -d -- "$typed")
        ;;
    file)
        compopt -o filenames 2>/dev/null
        mapfile -t found < <(compgen -f -- "$typed")
        ;;
    esac
    local answer
    for answer in "${found[@]}"; do
        COMPREPLY+=("$prefix$answer")
    done
}

_ivrdesk_cli()
{
    COMPREPLY=()
    local cur=${COMP_WORDS[COMP_CWORD]}
    local program=${COMP_WORDS[0]}
    local i word verb="" ended="" operands=0 home=() pending=""
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n $pending ]]; then
            [[ $pending == --home ]] && home=(--home "$word")
            pending=""
        elif [[ -n $ended || $word != -[a-zA-Z-]* ]]; then
            if [[ -z $verb ]]; then verb=$word; else ((operands++)); fi
        elif [[ $word == -- ]]; then
            ended=1
        elif [[ $word == --home=* ]]; then
            home=(--home "${word#--home=}")
        else
            case $word in
            @VALUED@) pending=$word ;;
            esac
        fi
    done

    local options="" actions="" operandKind=none
    case $verb in
@FACTS@    esac

    # The value of an option: after it, or after its "=".
    local option=$pending typed=$cur prefix=""
    if [[ -z $option && -z $ended && $cur == --*=* ]]; then
        option=${cur%%=*}
        typed=${cur#*=}
        prefix=$option=
    fi
    if [[ -n $option ]]; then
        local kind=none
        case "$verb $option" in
@KINDS@        esac
        _ivrdesk_cli_value "$kind" "$typed" "$prefix"
        return 0
    fi

    if [[ -z $ended && $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "@TOOLOPTIONS@ $options" -- "$cur")
        return 0
    fi
    if [[ -z $verb ]]; then
        _ivrdesk_cli_value verb "$cur" ""
    elif [[ -n $actions ]] && ((operands == 0)); then
        mapfile -t COMPREPLY < <(compgen -W "$actions" -- "$cur")
    else
        _ivrdesk_cli_value "$operandKind" "$cur" ""
    fi
    return 0
}

complete -F _ivrdesk_cli ivrdesk-cli
)"_s;
    QStringList valued = valuedNames(verbs);
    script.replace(u"@VERBS@"_s, verbNames(verbs).join(u' '));
    // Joined as alternatives of one case pattern, such as --set | --root.
    script.replace(u"@VALUED@"_s, valued.join(u" | "_s));
    // Each later replacement also searches the text put in by the earlier ones, so no name in the
    // table may contain a marker.
    script.replace(u"@FACTS@"_s, verbFacts(verbs));
    script.replace(u"@KINDS@"_s, valueKinds(verbs));
    script.replace(u"@TOOLOPTIONS@"_s, longNames(toolOptions()).join(u' '));
    return script;
}

} // namespace ivr::cli
