/*
 * Writes, reads, lists and deletes keys and values in a registry kept as an ini file under the
 * user's config folder. A key object is first given its hive, root and sub-key, and the key must
 * be created before values can be written to it; a later object with the same address, in any
 * case, sees the same values. The fixture redirects the config folder before a test makes its
 * first key object and restores it afterwards, so tests do not share a store.
 */
#include "platform/system/clsREg.h"
#include "platform/base/VbError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Points the user's config folder at a temporary folder, so the store is a fresh file.
class RegistryTest : public ::testing::Test {
protected:
  // Whether the variable was set has to be read before it is overwritten. It is kept apart from
  // the text because an empty variable and an unset one both read as empty, and the destructor
  // must restore the right one.
  RegistryTest() {
    saved_ = qgetenv("XDG_CONFIG_HOME");
    hadSaved_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
  }
  ~RegistryTest() override {
    if (hadSaved_) {
      qputenv("XDG_CONFIG_HOME", saved_);
    } else {
      qunsetenv("XDG_CONFIG_HOME");
    }
  }
  // A key made under the current user, with the object addressing it.
  clsREg keyAt(const QString& root, const QString& sub, bool create = true) {
    // Without creation the object only carries an address, which is how tests ask about keys that
    // should be missing. CreateKey reports success as the text "0".
    clsREg reg;
    reg.setHkey(HKEY_CURRENT_USER);
    reg.setKeyRoot(root);
    reg.setSubkey(sub);
    if (create) {
      EXPECT_EQ(reg.CreateKey(), "0");
    }
    return reg;
  }

  // The folder and the store inside it are removed when the fixture is destroyed.
  QTemporaryDir dir_;
  QByteArray saved_;
  bool hadSaved_ = false;
};

TEST_F(RegistryTest, StoreLivesInTheConfigFolder) {
  EXPECT_EQ(clsREg::storePath(), dir_.path() + "/vexo/registry.ini");
  keyAt("Software\\vexo2", "Options");
  EXPECT_TRUE(QFile::exists(clsREg::storePath()));
}

TEST_F(RegistryTest, EveryTypeRoundTrips) {
  clsREg reg = keyAt("Software\\vexo2", "Options");
  // The length is passed because the bytes include a zero, at which a plain C string would end.
  const QByteArray bytes("\x01\xAB\xFF\x00\x7F", 5);
  const QString multi = QString("one") + QChar(0) + "two; [x]=%y" + QChar(0) + QChar(0);
  // Outer blanks, brackets, semicolon, equals sign, percent and line breaks could all be mistaken
  // for ini syntax, so they must come back unchanged.
  const QString odd = "  50% = [done];\r\nnext line ";
  ASSERT_TRUE(reg.SetRegistryValue("text", odd, REG_SZ));
  ASSERT_TRUE(reg.SetRegistryValue("long", QString(5000, u'x'), REG_SZ));
  ASSERT_TRUE(reg.SetRegistryValue("bin", bytes, REG_BINARY));
  ASSERT_TRUE(reg.SetRegistryValue("empty bin", QByteArray(), REG_BINARY));
  ASSERT_TRUE(reg.SetRegistryValue("dword", -123456, REG_DWORD));
  ASSERT_TRUE(reg.SetRegistryValue("dword text", "2.5", REG_DWORD));  // CLng: halves to even
  ASSERT_TRUE(reg.SetRegistryValue("multi", multi, REG_MULTI_SZ));
  ASSERT_TRUE(reg.SetRegistryValue(QString::fromUtf8("Grüße"), QString::fromUtf8("Motörhead"), REG_SZ));

  EXPECT_EQ(reg.GetRegistryValue("text").toString(), odd);
  EXPECT_EQ(reg.GetRegistryValue("long").toString(), QString(5000, u'x'));
  EXPECT_EQ(reg.GetRegistryValue("bin").toByteArray(), bytes);
  EXPECT_EQ(reg.GetRegistryValue("bin").typeId(), QMetaType::QByteArray);
  // A stored empty byte array is returned as it is, not replaced by the default, unlike empty
  // text.
  EXPECT_EQ(reg.GetRegistryValue("empty bin", "dflt").toByteArray(), QByteArray());
  EXPECT_EQ(reg.GetRegistryValue("dword").toInt(), -123456);
  EXPECT_EQ(reg.GetRegistryValue("dword text").toInt(), 2);
  // The closing null characters are dropped, but the one between the two strings is kept.
  EXPECT_EQ(reg.GetRegistryValue("multi").toString(), QString("one") + QChar(0) + "two; [x]=%y");
  // Full case folding would turn ß into ss and make this name match.
  EXPECT_EQ(reg.GetRegistryValue(QString::fromUtf8("GRÜSSE"), "none").toString(), "none");  // not a case fold
  EXPECT_EQ(reg.GetRegistryValue(QString::fromUtf8("grüße")).toString(), QString::fromUtf8("Motörhead"));

  // Replacing keeps one value under the name, with the new type.
  ASSERT_TRUE(reg.SetRegistryValue("TEXT", 7, REG_DWORD));
  EXPECT_EQ(reg.GetRegistryValue("text").toInt(), 7);
  // Eight names were written, and TEXT replaced text, so the count is still eight.
  EXPECT_EQ(reg.EnumRegistryValues(HKEY_CURRENT_USER, "Software\\vexo2\\Options").Count(), 8);
}

TEST_F(RegistryTest, DefaultsForWhatIsMissingOrEmpty) {
  clsREg reg = keyAt("Software\\vexo2", "Options");
  ASSERT_TRUE(reg.SetRegistryValue("empty", "", REG_SZ));
  // A list whose first string is empty counts as empty on reading, although "b" follows.
  ASSERT_TRUE(reg.SetRegistryValue("empty first", QString(QChar(0)) + "b" + QChar(0), REG_MULTI_SZ));
  const QVariant list = QStringList{"a", "b"};
  struct Case {
    const char* name;
    QVariant defaultValue;
  };
  for (const Case& c : {Case{"missing", QVariant()}, Case{"missing", list}, Case{"missing", 42},
                        Case{"empty", "dflt"}, Case{"empty first", 3.5}}) {
    SCOPED_TRACE(c.name);
    // The default comes back with its own type, be it a list, a number or an invalid variant, and
    // is not turned into text.
    const QVariant got = reg.GetRegistryValue(c.name, c.defaultValue);
    EXPECT_EQ(got.isValid(), c.defaultValue.isValid());
    EXPECT_EQ(got, c.defaultValue);
  }
  // A missing key gives the default and takes no write.
  clsREg absent = keyAt("Software\\vexo2", "Nothing", false);
  EXPECT_FALSE(absent.KeyExists());
  EXPECT_EQ(absent.GetRegistryValue("x", "d").toString(), "d");
  EXPECT_FALSE(absent.SetRegistryValue("x", "y", REG_SZ));
  EXPECT_FALSE(absent.KeyExists());
}

TEST_F(RegistryTest, ExpandableTextExpandsVariables) {
  clsREg reg = keyAt("Software\\vexo2", "Paths");
  qputenv("VEXO_REG_TEST", "/a/rather/long/folder/name/that/is/longer/than/the/reference");
  // The variable's value is longer than its reference, so the result must be able to grow. A
  // variable that is not set keeps its percent signs, and so does the lone one after 100.
  ASSERT_TRUE(reg.SetRegistryValue("music", "%VEXO_REG_TEST%/music %UNSET_VEXO_VAR% 100%", REG_EXPAND_SZ));
  EXPECT_EQ(reg.GetRegistryValue("music").toString(),
            "/a/rather/long/folder/name/that/is/longer/than/the/reference/music %UNSET_VEXO_VAR% 100%");
  const auto values = reg.EnumRegistryValues(HKEY_CURRENT_USER, "Software\\vexo2\\Paths");
  // Enumeration expands variables as a single read does.
  EXPECT_TRUE(values.Item("MUSIC").value.toString().startsWith("/a/rather/"));
  qunsetenv("VEXO_REG_TEST");
}

TEST_F(RegistryTest, EnumerationTexts) {
  clsREg reg = keyAt("Software\\vexo2", "Enum");
  ASSERT_TRUE(reg.SetRegistryValue("b1", QByteArray("\x01\xAB\xFF", 3), REG_BINARY));
  ASSERT_TRUE(reg.SetRegistryValue("b2", QByteArray("\x00\x10", 2), REG_BINARY));
  ASSERT_TRUE(reg.SetRegistryValue("n", 17, REG_DWORD));
  ASSERT_TRUE(reg.SetRegistryValue("m", QString("x") + QChar(0) + "y" + QChar(0) + QChar(0), REG_MULTI_SZ));
  ASSERT_TRUE(reg.SetRegistryValue("s", "", REG_SZ));
  // Enumeration turns some types into display text: bytes become two-digit hex pairs with blanks
  // between them, and multiple strings are joined by commas. Numbers stay numbers.
  const auto values = reg.EnumRegistryValues(HKEY_CURRENT_USER, "software\\VEXO2\\enum");
  ASSERT_EQ(values.Count(), 5);
  EXPECT_EQ(values.Item(1).name, "b1");
  EXPECT_EQ(values.Item("b1").value.toString(), "01 AB FF");
  EXPECT_EQ(values.Item("B2").value.toString(), "00 10");
  EXPECT_EQ(values.Item("n").value.toInt(), 17);
  EXPECT_EQ(values.Item("m").value.toString(), "x,y");
  EXPECT_EQ(values.Item("s").value.toString(), "");
  EXPECT_THROW(values.Item("nope"), vb::VbError);
  // Items are counted from 1, so with five values 6 is the first position past the end.
  EXPECT_THROW(values.Item(6), vb::VbError);

  keyAt("Software\\vexo2\\Enum", "zeta");
  // Creating a nested key creates its parent as well; only the parent, Alpha, is a direct child
  // and is listed below.
  keyAt("Software\\vexo2\\Enum", "Alpha\\deep");
  keyAt("Software\\vexo2\\Enum", "beta");
  const auto keys = reg.EnumRegistryKeys(HKEY_CURRENT_USER, "Software\\vexo2\\Enum");
  ASSERT_EQ(keys.Count(), 3);
  // The keys come in order of name, not in the order they were made.
  EXPECT_EQ(keys.Item(1), "Alpha");
  EXPECT_EQ(keys.Item(2), "beta");
  EXPECT_EQ(keys.Item(3), "zeta");
  EXPECT_EQ(reg.EnumRegistryKeys(HKEY_CURRENT_USER, "").Item(1), "Software");
  // A missing key lists as empty and does not throw.
  EXPECT_EQ(reg.EnumRegistryKeys(HKEY_CURRENT_USER, "Software\\Missing").Count(), 0);
  EXPECT_EQ(reg.EnumRegistryValues(HKEY_LOCAL_MACHINE, "Software\\vexo2\\Enum").Count(), 0);
}

TEST_F(RegistryTest, NamesIgnoreCase) {
  clsREg reg = keyAt("Software\\Vexo2", "Options");
  // The root also ends in a backslash here, which must not change the address.
  clsREg other = keyAt("SOFTWARE\\vexo2\\", "OPTIONS", false);
  EXPECT_TRUE(other.KeyExists());
  ASSERT_TRUE(reg.SetRegistryValue("Show Tips", "1", REG_SZ));
  EXPECT_EQ(other.GetRegistryValue("SHOW TIPS").toString(), "1");
  EXPECT_EQ(other.CreateKey(), "0");  // already there
  EXPECT_EQ(reg.EnumRegistryKeys(HKEY_CURRENT_USER, "software").Count(), 1);
  // The hives are apart.
  clsREg machine = keyAt("Software\\Vexo2", "Options", false);
  machine.setHkey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(machine.KeyExists());
}

TEST_F(RegistryTest, DeletingKeysAndValues) {
  clsREg reg = keyAt("Software\\vexo2", "Del");
  ASSERT_TRUE(reg.SetRegistryValue("v", "x", REG_SZ));
  EXPECT_EQ(reg.DeleteValue("V"), ERROR_SUCCESS);
  EXPECT_EQ(reg.DeleteValue("v"), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(reg.GetRegistryValue("v").isNull());

  keyAt("Software\\vexo2\\Del", "child");
  // The return value is 0 whether or not the key went away, so only KeyExists tells the outcome.
  // Names are taken relative to the key root, which is why the child is passed as Del\child.
  EXPECT_EQ(reg.DeleteKey("Del"), 0);  // has a sub-key: stays
  EXPECT_TRUE(reg.KeyExists());
  EXPECT_EQ(reg.DeleteKey("Del\\child"), 0);
  EXPECT_EQ(reg.DeleteKey("del"), 0);
  EXPECT_FALSE(reg.KeyExists());
  // With the whole key gone, the answer is the same as for a missing value.
  EXPECT_EQ(reg.DeleteValue("v"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ConversionFailuresReachTheCaller) {
  clsREg reg = keyAt("Software\\vexo2", "Conv");
  EXPECT_THROW(reg.SetRegistryValue("b", "not bytes", REG_BINARY), vb::VbError);
  EXPECT_THROW(reg.SetRegistryValue("d", "abc", REG_DWORD), vb::VbError);
  // 1e12 does not fit into 32 bits. Values that cannot be converted throw, while the unsupported
  // type number below is refused with false.
  EXPECT_THROW(reg.SetRegistryValue("d", 1e12, REG_DWORD), vb::VbError);
  EXPECT_FALSE(reg.SetRegistryValue("x", "y", 11));
  // None of the refused writes may leave a value behind.
  EXPECT_EQ(reg.EnumRegistryValues(HKEY_CURRENT_USER, "Software\\vexo2\\Conv").Count(), 0);
  // The store is still usable after a failed write.
  EXPECT_TRUE(reg.SetRegistryValue("x", "y", REG_SZ));
}

TEST_F(RegistryTest, OtherProgramsAndComputersAreMissing) {
  clsREg wmp;
  wmp.setHkey(HKEY_LOCAL_MACHINE);
  wmp.setKeyRoot("SOFTWARE\\Microsoft\\MediaPlayer");
  wmp.setSubkey("9.0");
  EXPECT_FALSE(wmp.KeyExists());
  clsREg game;
  game.setHkey(HKEY_LOCAL_MACHINE);
  game.setKeyRoot("SOFTWARE\\Unreal Technology\\Installed Apps\\UT2004");
  EXPECT_FALSE(game.KeyExists());
  EXPECT_TRUE(game.GetRegistryValue("Folder").isNull());

  clsREg unknownHive;
  unknownHive.setHkey(0);
  unknownHive.setKeyRoot("Software");
  // A failed creation gives empty text instead of "0".
  EXPECT_EQ(unknownHive.CreateKey("x"), "");

  clsREg reg = keyAt("Software\\vexo2", "Remote");
  // Remote access fails without throwing: a read gives a fixed text and a write gives false.
  EXPECT_EQ(reg.ReadRemoteRegistryValue("otherpc", HKEY_CURRENT_USER, "v").toString(), "Error!");
  EXPECT_FALSE(reg.WriteRemoteRegistryValue("otherpc", HKEY_CURRENT_USER, "v", "x", REG_SZ));
}

TEST_F(RegistryTest, TrimNullCutsTheCallersText) {
  // The function takes its argument by reference and shortens it, as well as returning the result.
  QString withNul = QString("abc") + QChar(0) + "def";
  EXPECT_EQ(clsREg::TrimNull(withNul), "abc");
  EXPECT_EQ(withNul, "abc");
  QString plain = "plain";
  EXPECT_EQ(clsREg::TrimNull(plain), "plain");
}

// Two programs writing at once: each change is read, made and written under the lock, so
// neither loses the other's values.
TEST_F(RegistryTest, SurvivesASecondProcessWriting) {
  // The key is made before the fork, so both processes start from the same existing key.
  clsREg reg = keyAt("Software\\vexo2", "Shared");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok = true;
    // The write stands left of && so that it still runs after an earlier one has failed.
    for (int i = 0; i < 40; ++i) ok = reg.SetRegistryValue(QString("child%1").arg(i), i, REG_DWORD) && ok;
    // A failed check in the child would not reach the parent's test result, so the exit code
    // carries it. _exit also skips the destructors, which would otherwise remove the temporary
    // folder while the parent still writes there.
    _exit(ok ? 0 : 1);
  }
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(reg.SetRegistryValue(QString("parent%1").arg(i), i, REG_DWORD));
  int status = 0;
  // Waiting comes before the reads, so all of the child's writes are finished by then.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int i = 0; i < 40; ++i) {
    // The default of -1 equals none of the stored numbers, so a lost value cannot pass as found.
    EXPECT_EQ(reg.GetRegistryValue(QString("CHILD%1").arg(i), -1).toInt(), i);
    EXPECT_EQ(reg.GetRegistryValue(QString("parent%1").arg(i), -1).toInt(), i);
  }
}

}  // namespace
