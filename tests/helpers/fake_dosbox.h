#pragma once
// A stand-in DOSBox in a test game's folder: a script that writes the arguments it was started
// with (one a line) to dosbox-run.args and its working folder to dosbox-run.cwd, beside itself.
#include "fixture_game.h"
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

// Writes the script into `game`'s folder; returns its path (for the DOSBox setting).
inline QString WriteFakeDosbox(const TTempGame& game) {
    game.WriteFile("fake-dosbox.sh",
                   "#!/bin/sh\n"
                   "out=\"$(dirname \"$0\")/dosbox-run\"\n"
                   "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.args.tmp\"\n"
                   "pwd > \"$out.cwd\"\n"
                   "mv \"$out.args.tmp\" \"$out.args\"\n");
    const QString script = game.Path("fake-dosbox.sh");
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    return script;
}

// The arguments the stand-in received, once it has run ("<not started>" after 10 s without).
inline QStringList FakeDosboxArguments(const TTempGame& game) {
    const QString args = game.Path("dosbox-run.args");
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(args); }, 10000)) return {"<not started>"};
    QStringList lines = QString::fromUtf8(game.ReadFile("dosbox-run.args")).split('\n');
    lines.removeLast();
    return lines;
}

// The working folder the stand-in ran in.
inline QString FakeDosboxFolder(const TTempGame& game) {
    return QString::fromUtf8(game.ReadFile("dosbox-run.cwd")).trimmed();
}
