// quorbel-tool [--game-folder DIR] COMMAND ...
#include "tool.h"
#include "_errors.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <csignal>
#include <cstdio>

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

    SortToolCommands();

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
