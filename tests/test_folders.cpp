// Where the editor writes its own files: beside it while its folder can be written, in the
// user's XDG folders when it cannot (an editor installed for the whole system). Nothing is lost
// either way: settings, presets and mask caches all reach a file.
#include "_engine.h"
#include "_folders.h"
#include "_ini.h"
#include "_prompts.h"
#include "raw_archive.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Makes a folder (and its tilesets folder) one that the editor cannot write, as a system-wide
// install is; the root user needs the immutable attribute for that. Undone when destroyed.
class TReadOnlyFolder {
public:
    explicit TReadOnlyFolder(const QString& folder) : Folders{folder, folder + "tilesets"} {
        for (const QString& f : Folders)
            QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        if (QFileInfo(Folders[0]).isWritable()) {
            Immutable = QProcess::execute("chattr", QStringList{"+i"} + Folders) == 0;
        }
    }
    ~TReadOnlyFolder() {
        if (Immutable) QProcess::execute("chattr", QStringList{"-i"} + Folders);
        for (const QString& f : Folders)
            QFile::setPermissions(f, QFile::permissions(f) | QFileDevice::WriteOwner);
    }
    bool Works() const { return !QFileInfo(Folders[0]).isWritable(); }

private:
    QStringList Folders;
    bool Immutable = false;
};

// The XDG base folders of a test, put back afterwards.
class TXdgFolders {
public:
    TXdgFolders()
        : OldConfig(qgetenv("XDG_CONFIG_HOME")), OldCache(qgetenv("XDG_CACHE_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Config.path()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(Cache.path()));
    }
    ~TXdgFolders() {
        for (const auto& [name, old] : {std::pair{"XDG_CONFIG_HOME", OldConfig}, {"XDG_CACHE_HOME", OldCache}})
            old.isNull() ? qunsetenv(name) : qputenv(name, old);
    }
    QString ConfigFile(const QString& name) const { return Config.path() + "/quorbel-editor/" + name; }
    QString CacheFile(const QString& name) const { return Cache.path() + "/quorbel-editor/" + name; }

    QTemporaryDir Config, Cache;
    QByteArray OldConfig, OldCache;
};

QByteArray FixtureArchive() {
    QByteArray pool = raw::SolidRunsPool(16);
    return raw::Archive({raw::Palette(),
                         raw::TileEntry({raw::PlainTile(3), raw::MaskedTile(0x03, 5)}, pool)});
}

QStringList Files(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

TEST(UserFiles, BesideTheEditorWhileItsFolderCanBeWritten) {
    TXdgFolders xdg;
    raw::TRawGame game(FixtureArchive(), "[Tilesets]\nRock=1.0\n");
    for (TUserFile kind : {TUserFile::Settings, TUserFile::Definitions, TUserFile::Masks})
        EXPECT_TRUE(UserFileFolder(game.Folder, kind).startsWith(game.Folder));
    EXPECT_EQ(UserFileFolder(game.Folder, TUserFile::Settings), game.Folder);
    EXPECT_EQ(UserFileFolder(game.Folder, TUserFile::Masks), game.Folder + "tilesets/");
    // No user folder is made for an editor that keeps its files itself.
    EXPECT_FALSE(QFileInfo::exists(xdg.ConfigFile("")));
}

TEST(UserFiles, AnEditorFolderThatCannotBeWrittenUsesTheXdgFolders) {
    TXdgFolders xdg;
    raw::TRawGame game(FixtureArchive(), "[Tilesets]\nRock=1.0\n");
    // The definition that comes with the editor: predefined tiles and a preset.
    raw::WriteFile(game.Path("tilesets/Rock.ini"),
                   "; shipped\n[Tiles]\nBackground=1.2.3\n[Patterns_Background]\n1=1.1.7\n");
    const QStringList shipped = Files(game.Folder), shippedTilesets = Files(game.Path("tilesets"));
    const QByteArray shippedDefinition = raw::ReadFile(game.Path("tilesets/Rock.ini"));
    TReadOnlyFolder locked(game.Folder);
    if (!locked.Works()) GTEST_SKIP() << "the folder cannot be made read-only here";

    TScriptedPrompts prompts;
    auto e = TEngine::Create(prompts);
    e->Settings.EditorFolder = game.Folder;
    e->Settings.Load(nullptr);
    e->Settings.LoadDialogPositions(nullptr);
    e->Settings.GameFolder = game.Folder;
    e->Archive.Load();
    e->Renderer.Initialize();
    e->Tileset.Initialize();

    // The settings file.
    EXPECT_EQ(e->Settings.FileName(), xdg.ConfigFile("QuorbelEditor.ini"));
    e->Settings.TestMapDifficulty = 2;
    e->Settings.Save(nullptr);
    EXPECT_TRUE(raw::ReadFile(xdg.ConfigFile("QuorbelEditor.ini")).contains("TestMapDifficulty=2"));

    // The mask cache.
    e->Tileset.Select(0);
    EXPECT_TRUE(QFileInfo::exists(xdg.CacheFile("Rock_mask.bmp")));
    EXPECT_EQ(e->Tileset.PredefinedTiles[0][2], 3);

    // Presets: the user's copy of the definition keeps what came with the editor.
    TPattern p{};
    p.Width = p.Height = 1;
    p.Tiles[0][0] = 9;
    ASSERT_EQ(e->Tileset.AddPreset(p, 0, 0), 1);
    e->Tileset.SavePresets();
    const QString copy = xdg.ConfigFile("tilesets/Rock.ini");
    TIniFile written(copy);
    EXPECT_EQ(written.ReadString("Tiles", "Background", ""), "1.2.3");
    EXPECT_EQ(written.ReadString("Patterns_Background", "1", ""), "1.1.7");
    EXPECT_EQ(written.ReadString("Patterns_Background", "2", ""), "1.1.9");
    EXPECT_EQ(e->Tileset.DefinitionFile, copy);

    // The next start reads the user's copy.
    auto again = TEngine::Create(prompts);
    again->Settings.EditorFolder = game.Folder;
    again->Settings.Load(nullptr);
    EXPECT_EQ(again->Settings.TestMapDifficulty, 2);
    again->Settings.GameFolder = game.Folder;
    again->Archive.Load();
    again->Renderer.Initialize();
    again->Tileset.Initialize();
    again->Tileset.Select(0);
    EXPECT_EQ(again->Tileset.PresetCounts[0][0], 2);

    // Nothing was written beside the editor.
    EXPECT_EQ(Files(game.Folder), shipped);
    EXPECT_EQ(Files(game.Path("tilesets")), shippedTilesets);
    EXPECT_EQ(raw::ReadFile(game.Path("tilesets/Rock.ini")), shippedDefinition);
}

TEST(FindFileNoCase, FindsAnyCaseAndFallsBackToTheGivenName) {
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    raw::WriteFile(folder + "Quorbel.Exe", "x");
    EXPECT_EQ(FindFileNoCase(folder, "QUORBEL.EXE"), folder + "Quorbel.Exe");
    EXPECT_EQ(FindFileNoCase(folder, "DATA.DAT"), folder + "DATA.DAT");
}
