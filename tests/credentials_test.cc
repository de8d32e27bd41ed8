// Files of credentials: logins of databases, errors, and permissions.

#include "sonic/source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "files.h"

namespace lab {
namespace {

TEST(Credentials, ApplyToTheirDatabases) {
  InputErrors errors;
  const Credentials credentials = read_credentials(
      "\xef\xbb\xbf# passwords\r\n\nredis://Leaf\twatcher\ts3:cret\r\n"
      "redis://leaf:6379/7\t\tseven\nredis://[::1]:7000/\t\tsix\n"
      "unix:///run/a%20b\t\tpath\nunix:///run/a%20b?db=4\tu\tfour\n",
      errors);
  ASSERT_TRUE(errors.empty()) << error_text(errors[0]);
  const struct {
    const char *source;
    const char *login;
  } rows[] = {{"redis://leaf", "watcher s3:cret"},
              {"redis://LEAF:6379/4", "watcher s3:cret"},
              {"redis://leaf/7", " seven"},
              {"redis://me@leaf/7", "me seven"},
              {"redis://watcher@leaf", "watcher s3:cret"},
              {"redis://me@leaf", "me "},
              {"redis://me:own@leaf/7", "me own"},
              {"redis://leaf:6380", " "},
              {"redis://leaf.example", " "},
              {"redis://[::1]:7000/9", " six"},
              {"unix:///run/a%20b?db=5", " path"},
              {"unix:///run/a b", "u four"},
              {"leaf", " "}};
  for (const auto &[text, login] : rows) {
    Source source = parse_source(text, std::nullopt).source;
    apply_credentials(credentials, source);
    EXPECT_EQ(source.user + " " + source.password, login) << text;
  }
}

TEST(Credentials, DoNotQuoteLinesInErrors) {
  const struct {
    const char *line;
    const char *error;
  } rows[] = {{"redis://leaf s3cret", "found a line of 1 field"},
              {"redis://leaf\tu\ts3cret\tx", "found a line of 4 fields"},
              {"redis://leaf\ts3cret\t", "found an empty password"},
              {"s3cret\tu\ts3cret", "found no database"},
              {"redis://leaf:s3cret\tu\ts3cret", "found no database"},
              {"redis://u:s3cret@leaf\tu\ts3cret", "found a source with a login"},
              {"redis://one\tu\ts3cret", "found a source twice"}};
  for (const auto &[line, error] : rows) {
    InputErrors errors;
    read_credentials(std::string("redis://ONE:6379\t\tx\n") + line, errors);
    ASSERT_EQ(errors.size(), 1U) << line;
    EXPECT_EQ(errors[0].line, 2);
    EXPECT_EQ(errors[0].found, error);
  }
}

TEST(Credentials, MustBeAccessibleByTheOwnerOnly) {
  namespace fs = std::filesystem;
  const test::TempFolder temporary;
  const fs::path &folder = temporary.path;
  const std::string path = folder / "file";
  std::ofstream(path) << "redis://leaf\t\ts3cret\n";
  const struct {
    unsigned mode;
    fs::path passed;  // by systemd, in this folder
    const char *error;
  } rows[] = {{0600, {}, ""},
              {0400, {}, ""},
              {0440, {}, "users other than its owner have access (mode 0440)"},
              {0604, {}, "users other than its owner have access (mode 0604)"},
              {0440, folder, ""},
              {0440, folder.parent_path(), "users other than its owner have access (mode 0440)"},
              {0444, folder, "users other than its owner have access (mode 0444)"},
              {0460, folder, "users other than its owner have access (mode 0460)"}};
  for (const auto &[mode, passed, error] : rows) {
    InputErrors errors;
    chmod(path.c_str(), mode);
    setenv("CREDENTIALS_DIRECTORY", passed.c_str(), 1);
    const Credentials credentials = load_credentials(path, errors);
    EXPECT_EQ(errors.empty() ? "" : errors[0].found, error);
    EXPECT_EQ(credentials.size(), errors.empty() ? 1U : 0U);
  }
  unsetenv("CREDENTIALS_DIRECTORY");
  InputErrors errors;
  load_credentials(folder, errors);
  load_credentials(folder / "none", errors);
  EXPECT_EQ(errors.size(), 2U);
}

}  // namespace
}  // namespace lab
