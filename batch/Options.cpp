// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "batch/Options.h"

#include <functional>
#include <map>

namespace {

using Setter = std::function<std::optional<QString>(BatchOptions&, const QString&)>;

// A setter that keeps the value as written.
Setter keep(QString BatchOptions::*field) {
    // The captured pointer to member lets one lambda body serve whichever string field the table
    // names. Nothing is refused here, and an option given twice keeps its last value.
    return [field](BatchOptions& o, const QString& v) -> std::optional<QString> {
        o.*field = v;
        return std::nullopt;
    };
}

// A setter of a job setting, which the jobs file's column of that name overrides.
Setter setting(const char* option) {
    // The lambda keeps the bare pointer, and the table that stores it lives until the program
    // ends, so `option` must be a string literal or something that lasts as long.
    return [option](BatchOptions& o, const QString& v) -> std::optional<QString> {
        // The column name is derived from the option's: "--panel-line" loses its two dashes and
        // becomes "panel_line", "--mark" becomes "mark". A new option set up this way therefore
        // needs a name that maps onto its setting by this rule.
        const QString name = QString::fromLatin1(option).mid(2).replace(u'-', u'_');
        return readSetting(o.settings, name, v, QLatin1String(option));
    };
}

// A setter that reads the value with `read` and hands what it gives to `store`; a value `read`
// refuses is named with what was `expected`.
template <class Read, class Store>
Setter readWith(const char* option, Read read, const char* expected, Store store) {
    // Captured by value because the setter outlives this call inside the static table; references
    // to `read` and `store` would dangle. The two texts are copied as pointers only, so they must
    // be literals.
    return [=](BatchOptions& o, const QString& v) -> std::optional<QString> {
        // `read` must return an optional. On a refusal `store` is not called, so the field keeps
        // its default or the value of an earlier use of the option.
        const auto value = read(v);
        if (!value) return notAValueMessage(QLatin1String(option), v, QLatin1String(expected));
        store(o, *value);
        return std::nullopt;
    };
}

// The text is compared as written rather than parsed as a number, so "08" or "8 " is refused.
std::optional<int> bitsOf(const QString& text) {
    if (text == QStringLiteral("8")) return 8;
    if (text == QStringLiteral("24")) return 24;
    return std::nullopt;
}

// Zero is refused here because `parallelJobs` uses 0 to mean that -j was not given and the number
// is to be worked out.
std::optional<int> parallelJobsOf(const QString& text) {
    bool ok = false;
    const int jobs = text.toInt(&ok);
    // `ok` is false for text that is no number, for an empty text and for one too large for an
    // int, so "abc" and "99999999999" are refused along with 0 and 1025.
    if (!ok || jobs < 1 || jobs > 1024) return std::nullopt;
    return jobs;
}

// Options that take a value, each with the setter that reads it; a setter returns the message
// of a value it refuses.
const std::map<QString, Setter>& valueOptions() {
    // Built on the first call and kept from then on. The result is returned by reference because
    // parseOptions compares the iterator of one call with the end() of another, which holds only
    // if both calls give the same map.
    static const std::map<QString, Setter> options = {
        {QStringLiteral("--output"), keep(&BatchOptions::output)},
        {QStringLiteral("--suffix"), keep(&BatchOptions::suffix)},
        {QStringLiteral("--out-dir"), keep(&BatchOptions::outDir)},
        {QStringLiteral("--jobs"), keep(&BatchOptions::jobsFile)},
        {QStringLiteral("--mark"), setting("--mark")},
        {QStringLiteral("--count"), setting("--count")},
        {QStringLiteral("--from"), setting("--from")},
        {QStringLiteral("--to"), setting("--to")},
        {QStringLiteral("--style"), setting("--style")},
        {QStringLiteral("--brightness"), setting("--brightness")},
        {QStringLiteral("--panel-line"), setting("--panel-line")},
        {QStringLiteral("--palette"), setting("--palette")},
        {QStringLiteral("--bits"),
         readWith("--bits", bitsOf, "8 or 24", [](BatchOptions& o, int bits) { o.bits = bits; })},
        {QStringLiteral("-j"), readWith("-j", parallelJobsOf, "a number of jobs from 1 to 1024",
                                        [](BatchOptions& o, int jobs) { o.parallelJobs = jobs; })},
    };
    return options;
}

// These take no value and cannot refuse, so their functions return nothing. They only turn a flag
// on: no switch here turns one off again, and giving one twice changes nothing.
const std::map<QString, std::function<void(BatchOptions&)>>& switchOptions() {
    static const std::map<QString, std::function<void(BatchOptions&)>> options = {
        {QStringLiteral("--reverse"), [](BatchOptions& o) { o.settings.reverse = true; }},
        {QStringLiteral("--mirror"), [](BatchOptions& o) { o.settings.mirror = true; }},
        {QStringLiteral("--overwrite"), [](BatchOptions& o) { o.overwrite = true; }},
        {QStringLiteral("--dry-run"), [](BatchOptions& o) { o.dryRun = true; }},
        {QStringLiteral("--quiet"), [](BatchOptions& o) { o.quiet = true; }},
        {QStringLiteral("--help"), [](BatchOptions& o) { o.help = true; }},
        {QStringLiteral("-h"), [](BatchOptions& o) { o.help = true; }},
        {QStringLiteral("--version"), [](BatchOptions& o) { o.version = true; }},
        {QStringLiteral("-V"), [](BatchOptions& o) { o.version = true; }},
    };
    return options;
}

// What the options read together must hold; the message of the first rule broken.
std::optional<QString> combinationFault(const BatchOptions& o, const QStringList& given) {
    // Skins and outputs are files: a save is put in place only once complete, which a stream
    // cannot be, and a skin is read twice (its size first). Only the jobs file may be a stream.
    if (o.skins.contains(kStandardStream))
        return QStringLiteral("a skin is read from a file, not from standard input (\"-\"); "
                              "name the file (\"./-\" for one called \"-\")");
    // Only the exact text "-" is caught, so "./-" passes and names a real file. This and the tests
    // of skins and output come before the return for a jobs file, so they hold with --jobs too.
    if (o.settings.mark == kStandardStream)
        return QStringLiteral("--mark: a mark is read from a file, not from standard input "
                              "(\"-\"); name the file (\"./-\" for one called \"-\")");
    if (o.output == kStandardStream)
        return QStringLiteral("--output: a skin is written to a file, not to standard output "
                              "(\"-\"); name the file (\"./-\" for one called \"-\")");
    // An empty value for --jobs counts as no jobs file, and the rules for skins on the command
    // line then apply.
    const bool fromFile = !o.jobsFile.isEmpty();
    if (fromFile && !o.skins.isEmpty())
        return QStringLiteral("skins are named either on the command line or in --jobs, not both");
    // `given` is asked rather than `o.output`, so that an --output with an empty value is noticed
    // as well.
    if (fromFile && given.contains(QStringLiteral("--output")))
        return QStringLiteral("--output names one skin's output; the jobs file has an output "
                              "column");
    // This return has to stay below the two rules about --jobs and above the tests for skins and
    // required options, which would otherwise refuse a command line that leaves those to the file.
    if (fromFile) return std::nullopt; // the lines of the file may give what is missing here
    if (o.skins.isEmpty()) return QStringLiteral("no skin given (SKIN.bmp or --jobs FILE.csv)");
    if (o.skins.size() > 1 && given.contains(QStringLiteral("--output")))
        return QStringLiteral("--output names the output of one skin, and %1 are given")
            .arg(o.skins.size());
    // Presence alone is tested; the values have already been through their setters. With several
    // missing, the first in this order is reported: none of the four given yields "--mark is
    // required".
    for (const char* required : {"--mark", "--from", "--to", "--count"})
        if (!given.contains(QLatin1String(required)))
            return QStringLiteral("%1 is required").arg(QLatin1String(required));
    return std::nullopt;
}

} // namespace

// Above the complexity bound: one loop over the words and their forms.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::variant<BatchOptions, UsageError> parseOptions(const QStringList& arguments) {
    BatchOptions options;
    // The names as looked up, without their values: "--output=a.bmp" is recorded as "--output",
    // "-j4" as "-j". Switches and unknown options are recorded too.
    QStringList given;
    // Only the first fault is kept, and reading goes on after it, so that a --help or --version
    // further along is still found.
    std::optional<QString> fault;
    bool onlySkins = false; // after "--" every argument is a skin
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        // `onlySkins` is tested first so that a name such as "-a.bmp" can follow "--". A lone "-"
        // is taken as a skin here and refused later by combinationFault, which has the fuller
        // message.
        if (onlySkins || name == kStandardStream || !name.startsWith(QLatin1Char('-'))) {
            options.skins.append(name);
            continue;
        }
        if (name == QStringLiteral("--")) {
            onlySkins = true;
            continue;
        }
        std::optional<QString> value; // given with the name: --name=value, -jN
        // The split is at the first equals sign, so "--suffix=a=b" gives the value "a=b".
        // "--suffix=" gives an empty value, which is still a value: the next argument is not
        // consumed for it.
        if (const qsizetype equals = name.indexOf(QLatin1Char('='));
            name.startsWith(u"--") && equals > 0) {
            // The value is taken before the name is cut short, since both come from the same
            // string.
            value = name.mid(equals + 1);
            name = name.left(equals);
        } else if (name.startsWith(u"-j") && name.size() > 2) {
            // "-j8" gives "8". "-j=8" gives "=8", which parallelJobsOf refuses. A bare "-j" does
            // not get here and takes the next argument.
            value = name.mid(2);
            name = QStringLiteral("-j");
        }
        given.append(name);
        if (const auto flag = switchOptions().find(name); flag != switchOptions().end()) {
            // The switch is still applied after this fault, so "--help=x" shows the help.
            if (value && !fault) fault = QStringLiteral("%1 takes no value").arg(name);
            flag->second(options);
            continue;
        }
        const auto setter = valueOptions().find(name);
        if (setter == valueOptions().end()) {
            // The word after an unknown option is not skipped; it is read as an argument of its
            // own. That does no harm, as the fault already prevents a run.
            if (!fault) fault = QStringLiteral("unknown option %1").arg(name);
            continue;
        }
        if (!value) {
            if (i + 1 == arguments.size()) {
                if (!fault) fault = QStringLiteral("%1 needs a value").arg(name);
                continue;
            }
            // The next argument is taken whatever it looks like, which lets "--from -5,10" give a
            // negative corner. It also means that in "--suffix --help" the second word is the
            // suffix. The increment keeps the loop from reading the word again.
            value = arguments[++i];
        }
        // The setter runs even when a fault is already held; its message is then dropped in favour
        // of the earlier one.
        if (std::optional<QString> refused = setter->second(options, *value); refused && !fault)
            fault = refused;
    }
    // This must come before both fault tests: help and version are answered even beside a wrong
    // option or with no skin named.
    if (options.help || options.version) return options;
    if (fault) return UsageError{*fault};
    if (std::optional<QString> broken = combinationFault(options, given))
        return UsageError{*broken};
    return options;
}

// The text repeats defaults and ranges held elsewhere, such as the suffix "_marked", 8 bits and
// the option names of the two tables, so a change there needs one here. It is a raw string: a
// closing parenthesis directly followed by a double quote would end it early. No arg() is applied,
// so its percent signs stand as written.
QString helpText() {
    return QStringLiteral(
        R"(Usage: gorvik-batch --mark MARK.bmp --from X1,Y1 --to X2,Y2 --count N [options] SKIN.bmp... [--output OUT.bmp]
       gorvik-batch --mark MARK.bmp --from X1,Y1 --to X2,Y2 --jobs SQUADRON.csv [options]

Paints kill marks onto skins and saves each one, as the gorvik window does: the same
layout, the same brightness and panel-line rules, and at 8 bits the very file the
window's save writes after the same steps.

The marks:
  --mark FILE            the kill mark (a BMP); its top-left pixel's colour is transparent
  --from X1,Y1           where the selection is dragged from, in skin pixels (the window
  --to X2,Y2             with the view not scrolled); negative values are allowed
  --count N              the number of marks, at least 1, read as the window reads it
                         (leading spaces allowed, $1F or 0x1F for hexadecimal)
  --style aligned|staggered   the rows' style (default aligned)
  --reverse              fill from the bottom-right corner, each mark turned half a turn
  --mirror               flip each mark
  --brightness P         the brightness bar's position, 1 to 19 (default 10: as read)
  --panel-line RRGGBB    panel-line darkening: mark pixels land at half their value where
                         the skin's colour value (blue, green, red as one number) is at
                         most this colour's, given as red, green, blue in hexadecimal,
                         with or without a leading # as painting programs copy it:
                         #FF8000 (orange) is the colour value 0x0080FF

The files:
  SKIN.bmp...            the skins to mark, each with the settings above
  --output OUT.bmp       the output of a single skin; otherwise each output is the
                         skin's name with a suffix before ".bmp":
  --suffix TEXT          the suffix (default _marked)
  --out-dir DIR          the outputs' folder (default: each beside its skin), made with
                         its parents when it is missing
                         An output name that does not end in exactly ".bmp" gets ".bmp"
                         appended, as the window's save does.
  --jobs FILE.csv        one job per line, after a header line naming the columns
                         ("-": read from standard input):
                           skin, count               required
                           output, mark, from, to, style, reverse, mirror, brightness,
                           panel_line, palette       optional, override the command line
                         Values are written as on the command line; reverse and mirror take
                         1/0, yes/no or true/false. An empty field takes the command line's
                         value. Relative paths are taken from the CSV file's folder (the
                         current folder for standard input). Fields
                         may be quoted ("10,20" for a corner); a field may not span lines.
  --bits 8|24            8 (default): 256 colours, the painted colours kept; 24: the
                         painted skin uncompressed at 24 bits
  --palette frequent|perceptual   the 256 colours of an 8-bit output: frequent (default)
                         takes the skin's most frequent colours, best for a skin of few
                         colours; perceptual chooses colours that keep a skin of many
                         (weathering, soft camouflage, gradients) close to the painting.
                         A skin of 256 colours or fewer keeps them all either way.
  --overwrite            replace outputs that exist (an input is never replaced)

Running:
  -j N                   jobs run at once (default: the cores this process may use, fewer
                         when the skins would take more than half of the memory, and no
                         more than end the jobs in as many rounds: 16 jobs on 15 cores, 8);
                         the cores are shared out between the jobs running at once
  --dry-run              read and check every job, write nothing, say what would be written
  --quiet                only the failures
  -h, --help             this text
  -V, --version          the version

Every setting is checked before any job runs. A wrong one on the command line is
reported once and nothing is done (status 2). A wrong line of the jobs file is reported
first, by its line and column, and its job is left out while the others run (status 1):
  squadron.csv:5: bravo.bmp: count: "seven" is not a number of marks (a whole number, at least 1)

Each job prints one line on standard error as it ends, and a summary follows:
  [3/12] alpha.bmp -> alpha_marked.bmp: 7 marks, 1024 x 1024, 256 colours kept, 97 % of
         the pixels exact, 0.18 s
With the frequency palette the line tells the share of the skin's pixels whose colour the
palette holds; below 80 % one more line suggests --palette perceptual.
A job that fails while it runs (a skin that cannot be read, a full disk) says why:
  [4/12] squadron.csv:6: charlie.bmp: Stream read error
On a terminal, one line redraws itself instead, with the failures printed above it:
  [3/12] 0 failed, 8 s, about 24 s left

Skins and outputs are files: "-" is refused as either, and so is an output under /dev,
/proc or /sys.

Exit status: 0 every job written; 1 a job failed (the others are still done, and a failed
job leaves no file behind), or --help or --version could not be written; 2 nothing is done
because of the command line or what it names (a wrong option, a jobs file that cannot be
read or has an unknown column, a setting neither it nor the jobs file gives).
)");
}
