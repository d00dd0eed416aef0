// Builds the resource folder that the program reads: every file of the source folder as it
// is, and each "<name>.in" template expanded from the model table. In a template, the lines
// between "<!--@each model-->" and "<!--@end-->" are repeated once per model; a template
// whose path holds "{n}" gives one file per model. Placeholders: {n} (1 … 11), {index}
// (n - 1), {tab} (n + 1, the model's page in the device tab), {name} (display name),
// {accent} (the model's colour), {oled} (1 with an OLED screen, else 0), {xy} (1 with
// separate X and Y DPI, else 0), {dpiunits} (the model's DPI maximum in units of 50). Lines
// between "<!--@if oled-->" (or "xy", "fireedit", "keybuzz", "repeat4", "macrocolour",
// "randdelay") and "<!--@endif-->" stay only for the models with that feature (an OLED page,
// X/Y DPI, and on the button page the fire-interval edit, key vibration with the left-click
// macro's vibration, a fourth repeat mode, the macro colour button, and on the macro page the
// random-delay edits); lines between "<!--@each slot-->" and "<!--@end slot-->" are repeated for
// the nine program slots, {k} (1 … 9) their number, and those between "<!--@each level-->" and
// "<!--@end level-->" for the eight DPI levels, {i} (1 … 8) their number, and those between
// "<!--@each preset-->" and "<!--@end preset-->" for the thirteen preset light colours, {p}.
// Per model, the blocks "<!--@each rate-->" (the polling rates of the only or the normal
// group), "<!--@each ratehs-->" (the high-speed group) and "<!--@each lift-->" (the lift-off
// options) are repeated with {r} or {j} the option's number; {hz1} … {hz7} are the labels
// of the seven polling rates, {lift1} … the text keys of the model's lift-off options (low …
// high). "<!--@if hsrates-->" and "<!--@if workmodes-->" keep their lines for the models
// with a high-speed group and with work modes.
// A per-model file that expands to nothing (all of it inside a feature block) is not written
// for that model.
//
// Usage: velqor-resources <source folder> <output folder>

#include "model/ModelTable.h"
#include "platform/dui/SkinTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <array>
#include <cstdio>

namespace {

using velqor::ModelDescriptor;

// One accent per model for its picture in the device list.
constexpr std::array<const char*, velqor::kModelCount> kAccents{
    "#E37004", "#F2A33A", "#E04A3F", "#3FA7E0", "#52C49A", "#9B7BF0",
    "#E0C23F", "#F06A9A", "#E37004", "#4FD1D9", "#F08A2A"};

const QString kEachBegin = QStringLiteral("<!--@each model-->");
const QString kEachEnd = QStringLiteral("<!--@end-->");

const QString kIfEnd = QStringLiteral("<!--@endif-->");

// The "<!--@endif-->" that closes the block opened at `at`, past the blocks inside it; -1
// when there is none.
qsizetype MatchingEndif(const QString& text, qsizetype at) {
    const QString anyIf = QStringLiteral("<!--@if ");
    int depth = 0;
    for (qsizetype from = at;;) {
        const qsizetype nextIf = text.indexOf(anyIf, from);
        const qsizetype nextEnd = text.indexOf(kIfEnd, from);
        if (nextEnd < 0)
            return -1;
        if (nextIf >= 0 && nextIf < nextEnd) {
            ++depth;
            from = nextIf + anyIf.size();
        } else if (--depth == 0) {
            return nextEnd;
        } else {
            from = nextEnd + kIfEnd.size();
        }
    }
}

// Drops the "<!--@if feature-->" blocks of a feature the model lacks, and the block marks.
// Blocks may hold blocks of other features.
QString KeepFeatureBlocks(QString text, const QString& feature, bool kept) {
    const QString begin = QStringLiteral("<!--@if %1-->").arg(feature);
    for (qsizetype at = text.indexOf(begin); at >= 0; at = text.indexOf(begin, at)) {
        const qsizetype end = MatchingEndif(text, at);
        if (end < 0)
            break;
        if (kept) {
            text.remove(end, kIfEnd.size());
            text.remove(at, begin.size());
        } else {
            text.remove(at, end + kIfEnd.size() - at);
        }
    }
    return text;
}

// A block repeated with a numbered placeholder: "<!--@each <name>-->" … "<!--@end <name>-->".
struct Repeat {
    const char* name;
    const char* placeholder;
    int (*count)(const ModelDescriptor&);
};
constexpr Repeat kRepeats[] = {
    {"slot", "{k}", [](const ModelDescriptor&) { return 9; }},
    {"level", "{i}", [](const ModelDescriptor&) { return int{velqor::kDpiLevelCount}; }},
    {"rate", "{r}",
     [](const ModelDescriptor& m) {
         return int{m.rateGroups.singleGroup ? m.rateGroups.singleGroup : m.rateGroups.lowRate};
     }},
    {"ratehs", "{r}", [](const ModelDescriptor& m) { return int{m.rateGroups.highSpeed}; }},
    {"lift", "{j}", [](const ModelDescriptor& m) { return m.liftOptionCount; }},
    {"preset", "{p}", [](const ModelDescriptor&) { return 13; }},
};

// The polling rates of the options in Hz, slowest first.
constexpr std::array<const char*, 7> kRateLabels{"125",  "250",  "500", "1000",
                                                 "2000", "4000", "8000"};

QString ExpandRepeat(const QString& text, const Repeat& repeat, int count) {
    const QString beginMark = QStringLiteral("<!--@each %1-->").arg(QLatin1String(repeat.name));
    const QString endMark = QStringLiteral("<!--@end %1-->").arg(QLatin1String(repeat.name));
    const qsizetype begin = text.indexOf(beginMark);
    const qsizetype end = begin < 0 ? -1 : text.indexOf(endMark, begin);
    if (end < 0)
        return text;
    const QString body = text.mid(begin + beginMark.size(), end - begin - beginMark.size());
    QString copies;
    for (int k = 1; k <= count; ++k)
        copies += QString(body).replace(QLatin1String(repeat.placeholder), QString::number(k));
    return text.left(begin) + copies + ExpandRepeat(text.mid(end + endMark.size()), repeat, count);
}

QString Substitute(QString text, const ModelDescriptor& model) {
    for (const Repeat& repeat : kRepeats)
        text = ExpandRepeat(text, repeat, repeat.count(model));
    text = KeepFeatureBlocks(std::move(text), QStringLiteral("oled"), model.hasOledPage);
    text = KeepFeatureBlocks(std::move(text), QStringLiteral("xy"), model.hasXyDpi);
    text = KeepFeatureBlocks(std::move(text), QStringLiteral("fireedit"),
                             model.keyPage.parameterControls ==
                                 velqor::KeyParameterControls::FireEdit);
    text = KeepFeatureBlocks(std::move(text), QStringLiteral("keybuzz"),
                             model.keyPage.hasKeyVibration);
    text = KeepFeatureBlocks(std::move(text), QStringLiteral("repeat4"),
                             model.keyPage.repeatModeCount == 4);
    text = KeepFeatureBlocks(std::move(text), QStringLiteral("macrocolour"),
                             model.keyPage.macroColourButton != velqor::MacroColourButton::None);
    text = KeepFeatureBlocks(std::move(text), QStringLiteral("randdelay"),
                             model.macroLimits.randomDelayMax != 0);
    text = KeepFeatureBlocks(std::move(text), QStringLiteral("hsrates"),
                             model.rateGroups.highSpeed != 0);
    text = KeepFeatureBlocks(std::move(text), QStringLiteral("workmodes"),
                             model.rateGroups.office != 0);
    for (int j = 1; j <= model.liftOptionCount; ++j) {
        const char* key = j == 1                       ? "low_text"
                          : j == model.liftOptionCount ? "high_text"
                                                       : "medium_text";
        text.replace(QStringLiteral("{lift%1}").arg(j), QLatin1String(key));
    }
    for (std::size_t r = 0; r < kRateLabels.size(); ++r)
        text.replace(QStringLiteral("{hz%1}").arg(r + 1), QLatin1String(kRateLabels[r]));
    const auto index = static_cast<std::size_t>(model.displayIndex);
    text.replace(QStringLiteral("{n}"), QString::number(model.number));
    text.replace(QStringLiteral("{index}"), QString::number(model.displayIndex));
    text.replace(QStringLiteral("{tab}"), QString::number(model.number + 1));
    text.replace(QStringLiteral("{name}"),
                 QString::fromUtf8(model.displayName.data(),
                                   static_cast<qsizetype>(model.displayName.size())));
    text.replace(QStringLiteral("{accent}"), QLatin1String(kAccents[index]));
    text.replace(QStringLiteral("{oled}"), QString::number(model.hasOledPage ? 1 : 0));
    text.replace(QStringLiteral("{xy}"), QString::number(model.hasXyDpi ? 1 : 0));
    text.replace(QStringLiteral("{dpiunits}"), QString::number(model.dpiMax / 50));
    return text;
}

QString ExpandBlocks(const QString& text) {
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype begin = text.indexOf(kEachBegin, from);
        if (begin < 0)
            break;
        const qsizetype bodyStart = begin + kEachBegin.size();
        const qsizetype end = text.indexOf(kEachEnd, bodyStart);
        if (end < 0)
            break;
        out += text.mid(from, begin - from);
        const QString body = text.mid(bodyStart, end - bodyStart);
        for (const ModelDescriptor& model : velqor::kModelTable)
            out += Substitute(body, model);
        from = end + kEachEnd.size();
    }
    return out + text.mid(from);
}

bool WriteIfChanged(const QString& path, const QByteArray& data) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == data)
        return true;
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

// A skin is written with its compiled tree beside it; language files and other files as they are.
bool WriteResource(const QString& outputDir, const QString& relative, const QByteArray& data) {
    const QString path = outputDir + u'/' + relative;
    if (!WriteIfChanged(path, data))
        return false;
    if (!relative.endsWith(QStringLiteral(".xml")) || relative.startsWith(QStringLiteral("lan/")))
        return true;
    const QByteArray compiled = velqor::dui::CompileSkin(data);
    return compiled.isEmpty() || WriteIfChanged(velqor::dui::CompiledSkinPath(path), compiled);
}

bool Generate(const QString& sourceDir, const QString& outputDir) {
    QDirIterator it(sourceDir, QDir::Files, QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext()) {
        const QString source = it.next();
        QString relative = QDir(sourceDir).relativeFilePath(source);
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(source));
            ok = false;
            continue;
        }
        const QByteArray data = file.readAll();
        if (!relative.endsWith(QStringLiteral(".in"))) {
            ok = WriteResource(outputDir, relative, data) && ok;
            continue;
        }
        relative.chop(3);
        const QString text = ExpandBlocks(QString::fromUtf8(data));
        if (!relative.contains(QStringLiteral("{n}"))) {
            ok = WriteResource(outputDir, relative, text.toUtf8()) && ok;
            continue;
        }
        for (const ModelDescriptor& model : velqor::kModelTable) {
            const QString expanded = Substitute(text, model);
            if (expanded.trimmed().isEmpty())
                continue;
            ok = WriteResource(outputDir, Substitute(relative, model), expanded.toUtf8()) && ok;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source folder> <output folder>\n", argv[0]);
        return 2;
    }
    return Generate(QFile::decodeName(argv[1]), QFile::decodeName(argv[2])) ? 0 : 1;
}
