#pragma once
// Runs quorbel-tool as the user runs it: a separate process, checked by its exit status, its
// output and the files it writes.
#include "fixture_game.h"
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

struct TToolRun {
    int Exit = -1;   // -1: crashed or did not finish
    QString Out;
    QString Err;
    QStringList ErrLines() const { return Err.split('\n', Qt::SkipEmptyParts); }
};

// `extraEnv`: further variables of the program's environment (name, value). A program that has
// not finished after `timeoutMs` is killed (Exit -1).
inline TToolRun RunTool(const QString& program, const QStringList& args,
                        const QString& workDir = QString(),
                        const QList<QPair<QString, QString>>& extraEnv = {}, int timeoutMs = 300000) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const auto& [name, value] : extraEnv) env.insert(name, value);
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    p.start(program, args);
    TToolRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        r.Err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    r.Exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The built tool, reading the configuration of the build's own folder.
inline QString BuiltTool() { return QStringLiteral(QUORBEL_BIN_DIR "/quorbel-tool"); }

// A fixture game whose folder also holds a copy of the tool, so that the tool reads the game's
// own configuration; it runs in the game folder.
class TToolGame {
public:
    explicit TToolGame(const TGameDescription& g) : Game(g) {
        const QString tool = Game.Path("quorbel-tool");
        if (!QFile::exists(tool)) {
            QFile::copy(BuiltTool(), tool);
            QFile::setPermissions(tool, QFile::permissions(tool) | QFile::ExeOwner);
        }
    }
    QString Path(const QString& name) const { return Game.Path(name); }
    TToolRun Run(const QStringList& args, const QList<QPair<QString, QString>>& extraEnv = {},
                 int timeoutMs = 300000) const {
        return RunTool(Game.Path("quorbel-tool"), args, Game.Folder, extraEnv, timeoutMs);
    }

    TTempGame Game;
};
