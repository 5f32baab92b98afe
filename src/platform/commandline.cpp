#include "platform/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

#ifndef ORVEX_VERSION
#define ORVEX_VERSION "2.1"
#endif

namespace platform {

namespace {

const char *const HelpText =
    "Использование: AntiVOrvex [параметры]\n"
    "Антивирус Orvex " ORVEX_VERSION ": проверка компьютера, папок и дисков на известные вредоносные файлы.\n"
    "\n"
    "Параметры:\n"
    "  -h, --help     показать эту справку и выйти\n"
    "  -v, --version  показать версию программы и выйти\n"
    "\n"
    "Без параметров открывается главное окно программы. Параметры самой Qt\n"
    "(-platform, -style, -display и другие) действуют, как в любой программе на Qt.\n";
const char *const VersionText = "AntiVOrvex " ORVEX_VERSION "\n";

bool asksForHelp(const QByteArray &argument)
{
    return argument == "-h" || argument == "--help" || argument == "-help";
}

bool asksForVersion(const QByteArray &argument)
{
    return argument == "-v" || argument == "--version" || argument == "-version";
}

// The argument as the user typed it that names `option`, without its value.
QString typedOption(const QStringList &arguments, const QString &option)
{
    static const QRegularExpression dashes(QStringLiteral("^--?"));
    for (const QString &argument : arguments.mid(1)) {
        QString typed = argument.section(QLatin1Char('='), 0, 0);
        if (typed.startsWith(QLatin1Char('-')) && QString(typed).remove(dashes) == option)
            return typed;
    }
    return QStringLiteral("--") + option;
}

int refuse(const QString &what)
{
    const QString line = QStringLiteral("AntiVOrvex: %1 (справка: AntiVOrvex --help)\n").arg(what);
    std::fputs(line.toUtf8().constData(), stderr);
    return 2;
}

int print(const char *text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
    return 0;
}

// What is wrong with arguments the parser has refused.
QString fault(const QCommandLineParser &parser, const QStringList &arguments)
{
    if (!parser.unknownOptionNames().isEmpty())
        return QStringLiteral("неизвестный параметр «%1»")
            .arg(typedOption(arguments, parser.unknownOptionNames().constFirst()));
    // Our options take no value: "--version=2".
    for (const QString &argument : arguments.mid(1))
        if (argument.startsWith(QLatin1Char('-')) && argument.contains(QLatin1Char('=')))
            return QStringLiteral("параметр «%1» не принимает значения").arg(argument.section(QLatin1Char('='), 0, 0));
    return QStringLiteral("неверные параметры");
}

} // namespace

CommandLine::CommandLine(int argc, char **argv)
{
    bool help = false, version = false;
    for (int i = 1; i < argc; ++i) {
        help = help || asksForHelp(argv[i]);
        version = version || asksForVersion(argv[i]);
    }
    m_answersOnly = help || version;
    m_asksHelp = help;
    m_argv.assign(argv, argv + argc);
    if (m_answersOnly) {
        // The last -platform given is the one Qt takes.
        m_platformOption = "-platform";
        m_platformName = "minimal";
        m_argv.push_back(m_platformOption.data());
        m_argv.push_back(m_platformName.data());
    }
    m_argc = int(m_argv.size());
    m_argv.push_back(nullptr);
}

std::optional<int> CommandLine::answer() const
{
    QCommandLineParser parser;
    // Single-dash words are whole names, as Qt's own -platform is.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    if (m_answersOnly) {
        // Qt leaves the X display's own options in place on the stand-in
        // platform: they are not ours to refuse.
        for (const char *name : {"display", "name", "title", "visual", "geometry"})
            parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
        for (const char *name : {"nograb", "dograb"})
            parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
    }
    const QStringList arguments = QCoreApplication::arguments();
    if (!parser.parse(arguments))
        return refuse(fault(parser, arguments));
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("лишний аргумент «%1»").arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(help))
        return print(HelpText);
    if (parser.isSet(version))
        return print(VersionText);
    if (m_answersOnly) {
        // The request was the value of one of Qt's options ("-qwindowtitle
        // --help"): answered all the same, as no display was opened.
        return print(m_asksHelp ? HelpText : VersionText);
    }
    return std::nullopt;
}

} // namespace platform
