#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "desktop/design/DSGlyph.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

// A string literal of the sources, with what tells whether it names a symbol.
struct Literal {
    QString text;
    QString file;
    int line = 0;
    QString lineText;
    // The block around the literal's bracket and the tokens from that bracket
    // to the literal: rows of one table, or arms of one switch that assign
    // the same fields, share it.
    QString position;
};

// Where the string literal whose opening quote is at `at` ends: its closing
// quote, raw literals (R"x(...)x") included.
qsizetype literalEnd(const QString& s, qsizetype at) {
    if (at > 0 && s[at - 1] == 'R') {
        const qsizetype open = s.indexOf('(', at);
        const QString close = ')' + s.mid(at + 1, open - at - 1) + '"';
        const qsizetype end = s.indexOf(close, open);
        return end < 0 ? s.size() : end + close.size() - 1;
    }
    qsizetype i = at + 1;
    for (; i < s.size() && s[i] != '"'; ++i)
        if (s[i] == '\\') ++i;
    return i;
}

// Blanks comments, keeping lines and string literals.
QString withoutComments(const QString& s) {
    QString out = s;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c == '"') {
            i = literalEnd(out, i);
        } else if (c == '\'' && (i == 0 || !out[i - 1].isLetterOrNumber())) {
            for (++i; i < out.size() && out[i] != '\''; ++i)
                if (out[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            for (; i < out.size() && out[i] != '\n'; ++i) out[i] = ' ';
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            for (; i + 1 < out.size() && !(out[i] == '*' && out[i + 1] == '/'); ++i)
                if (out[i] != '\n') out[i] = ' ';
            if (i + 1 < out.size()) out[i] = out[i + 1] = ' ';
            ++i;
        }
    }
    return out;
}

std::vector<Literal> literalsOf(const QString& file, const QString& source) {
    const QString code = withoutComments(source);
    const QStringList lines = code.split('\n');
    struct Open {
        QChar bracket;
        int standsIn;  // the curly block the bracket stands in
        int opens;     // the block it opens: its own when curly
        QString shape; // its tokens so far, names and numbers as w, literals as "#"
    };
    std::vector<Literal> out;
    std::vector<Open> stack{{'{', 0, 0, {}}};
    int blocks = 0;
    int line = 1;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        Open& top = stack.back();
        if (c == '\n') {
            ++line;
        } else if (c == '"') {
            const qsizetype end = literalEnd(code, i);
            out.push_back({code.mid(i + 1, end - i - 1), file, line, lines.value(line - 1),
                           QString::number(top.standsIn) + '|' + top.shape});
            top.shape += QStringLiteral("\"#\"");
            line += static_cast<int>(QStringView(code).mid(i, end - i).count('\n'));
            i = end;
        } else if (c == '\'' && (i == 0 || !code[i - 1].isLetterOrNumber())) {
            for (++i; i < code.size() && code[i] != '\''; ++i)
                if (code[i] == '\\') ++i;
            top.shape += '#';
        } else if (c == '(' || c == '[' || c == '{') {
            stack.push_back({c, top.opens, c == '{' ? ++blocks : top.opens, QString(c)});
        } else if ((c == ')' || c == ']' || c == '}') && stack.size() > 1) {
            const QString shape = stack.back().shape + c;
            stack.pop_back();
            // A closed block ends a statement; a closed call is part of one.
            if (c == '}' && stack.back().bracket == '{') stack.back().shape.clear();
            else stack.back().shape += shape;
        } else if (c == ';' && top.bracket == '{') {
            top.shape.clear();
        } else if (c.isLetterOrNumber() || c == '_') {
            while (i + 1 < code.size() && (code[i + 1].isLetterOrNumber() || code[i + 1] == '_')) ++i;
            top.shape += 'w';
        } else if (!c.isSpace()) {
            top.shape += c;
        }
    }
    return out;
}

// Our symbols are named like the platform symbols they stand for: lower-case
// words joined by dots ("chevron.right", "gearshape.2", "cpu").
bool hasSymbolShape(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^[a-z][a-z0-9]*(\\.[a-z0-9]+)*$"));
    return shape.match(text).hasMatch();
}

// A dotted literal names a symbol unless it is a reverse-domain name, a file
// name or one of the few process names the code recognises.
bool isOtherDottedName(const QString& text) {
    static const std::set<QString> prefixes{"vantorel", "org", "com", "app"};
    static const std::set<QString> suffixes{"json", "sqlite", "desktop", "lock", "controllers", "svg", "png"};
    static const std::set<QString> names{"webkit.webcontent"};
    const QStringList labels = text.split('.');
    return prefixes.contains(labels.front()) || suffixes.contains(labels.back()) || names.contains(text);
}

// Every symbol name the sources use, with one place each is used: a dotted
// literal; a literal on a line that hands a symbol on (a glyph, an empty
// state, a field or function named for symbols); and any literal in the same
// place as one of those in a sibling (a table's column, a switch's arms).
std::map<QString, QString> symbolNamesIn(const QString& root) {
    static const QRegularExpression cue(QStringLiteral("symbol|Symbol|Glyph|EmptyState"));
    std::vector<Literal> literals;
    QDirIterator files(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        for (auto& l : literalsOf(path.mid(root.size() + 1), QString::fromUtf8(file.readAll())))
            if (hasSymbolShape(l.text)) literals.push_back(std::move(l));
    }
    std::set<QString> symbolPositions;
    std::map<QString, QString> names;
    const auto add = [&](const Literal& l) {
        names.emplace(l.text, QStringLiteral("%1:%2").arg(l.file).arg(l.line));
    };
    for (const auto& l : literals) {
        const bool dotted = l.text.contains('.') && !isOtherDottedName(l.text);
        if (!dotted && !cue.match(l.lineText).hasMatch()) continue;
        add(l);
        symbolPositions.insert(l.file + '|' + l.position);
    }
    for (const auto& l : literals)
        if (symbolPositions.contains(l.file + '|' + l.position)) add(l);
    return names;
}

QString sourceRoot() { return QStringLiteral(VANTOREL_FIXTURES "/../../src"); }

} // namespace

TEST(SymbolNames, EverySymbolTheSourcesNameIsDrawn) {
    vantorel::testing::ensureApp();
    const auto names = symbolNamesIn(sourceRoot());
    // The walk reaches tables, switches and widgets alike.
    for (const char* known : {"chevron.right", "gearshape.2", "airpodspro", "keyboard", "wifi", "cpu", "hourglass",
                              "chart.bar", "application"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(known))) << known;
    // Names of other things stay out: a queue, a file, a device kind, a group.
    for (const char* other : {"vantorel.pipeline", "preferences.json", "mouse", "hardware"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(other))) << other;
    for (const auto& [name, where] : names) {
        EXPECT_TRUE(DSGlyph::hasSymbol(name)) << name.toStdString() << " (" << where.toStdString()
                                              << ") has no drawing in resources/symbols";
        if (DSGlyph::hasSymbol(name)) {
            EXPECT_TRUE(QSvgRenderer(QStringLiteral(":/symbols/%1.svg").arg(name)).isValid()) << name.toStdString();
        }
    }
}
