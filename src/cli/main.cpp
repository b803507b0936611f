// quorbel-tool [--game-folder DIR] COMMAND ...
#include "tool.h"
#include "_errors.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <csignal>
#include <cstdio>

std::vector<TCommand>& ToolCommands() {
    static std::vector<TCommand> commands;
    return commands;
}

TPromptAnswer TConsolePrompts::MessageBox(const QString& title, const QString& text, TPromptIcon,
                                          TPromptButtons buttons) {
    QString t = text;
    t.replace('\r', ' ');
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(t));
    switch (buttons) {
    case TPromptButtons::YesNo: return TPromptAnswer::Yes;
    case TPromptButtons::SaveDiscardCancel: return TPromptAnswer::Cancel;   // nothing is thrown away
    case TPromptButtons::Ok: break;
    }
    return TPromptAnswer::Ok;
}

bool TakeFlag(QStringList& args, const QString& name) {
    int i = args.indexOf(name);
    if (i < 0) return false;
    args.removeAt(i);
    return true;
}

bool TakeOption(QStringList& args, const QString& name, QString& value) {
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            if (i + 1 >= args.size()) throw EUsageError(qPrintable(name + " needs a value"));
            value = args[i + 1];
            args.remove(i, 2);
            return true;
        }
        if (args[i].startsWith(name + "=")) {
            value = args[i].mid(name.size() + 1);
            args.removeAt(i);
            return true;
        }
    }
    return false;
}

static void PrintUsage(FILE* out) {
    std::fprintf(out, "usage: quorbel-tool [--game-folder DIR] [--no-backup] COMMAND [ARGS...]\n\n"
                      "--no-backup: no QUORBEL.LBR.bak is made before the first write into the "
                      "archive\n(for scripts that keep copies of their own).\n\ncommands:\n");
    for (const TCommand& c : ToolCommands())
        std::fprintf(out, "  %-10s %s\n", c.Name, c.Usage);
    std::fprintf(out, "\n'quorbel-tool COMMAND --help' tells more about a command.\n"
                      "Levels and tilesets may be named by index or by name.\n");
}

// Qt's own notes (such as the offscreen platform's remarks about the runtime folder) would mix
// with the tool's output on stderr; only its serious messages are let through.
static void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "quorbel-tool: %s\n", qPrintable(message));
}

int main(int argc, char** argv) {
    // A file-size limit makes a write fail with an error that the tool reports, instead of
    // ending the process before it could put the old bytes back.
    std::signal(SIGXFSZ, SIG_IGN);
    qInstallMessageHandler(QuietMessages);
    // Pictures need a GUI application object (fonts), but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    std::sort(ToolCommands().begin(), ToolCommands().end(),
              [](const TCommand& a, const TCommand& b) { return qstrcmp(a.Name, b.Name) < 0; });

    TToolContext ctx;
    ctx.EditorFolder = QDir(QCoreApplication::applicationDirPath()).absolutePath() + "/";
    const TCommand* cmd = nullptr;
    try {
        QString folder;
        // Global options come before the command.
        while (!args.isEmpty() && args.first().startsWith("--")) {
            if (args.first() == "--help" || args.first() == "-h") {
                PrintUsage(stdout);
                return 0;
            }
            if (args.first() == "--no-backup") {
                args.removeFirst();
                ctx.NoBackup = true;
                continue;
            }
            QStringList head{args.takeFirst()};
            if (!head.first().contains('=') && !args.isEmpty()) head << args.takeFirst();
            if (!TakeOption(head, "--game-folder", folder) || !head.isEmpty())
                throw EUsageError(qPrintable("unknown option " + head.join(' ')));
            ctx.GameFolderOverride = folder;
        }
        if (args.isEmpty()) {
            PrintUsage(stderr);
            return 2;
        }
        QString name = args.takeFirst();
        for (const TCommand& c : ToolCommands())
            if (name == c.Name) cmd = &c;
        if (!cmd) throw EUsageError(qPrintable("unknown command " + name));
        if (args.contains("--help") || args.contains("-h")) {
            std::printf("usage: quorbel-tool [--game-folder DIR] %s %s\n\n%s\n", cmd->Name,
                        cmd->Usage, cmd->Help);
            return 0;
        }
        return cmd->Run(ctx, args);
    } catch (const EUsageError& e) {
        std::fprintf(stderr, "quorbel-tool: %s\n", e.what());
        if (cmd) std::fprintf(stderr, "usage: quorbel-tool %s %s\n", cmd->Name, cmd->Usage);
        return 2;
    } catch (const EEditorError& e) {
        QString m = e.Message;
        m.replace('\r', ' ');
        std::fprintf(stderr, "quorbel-tool: %s\n", qPrintable(m));
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorbel-tool: %s\n", e.what());
        return 2;
    }
}
