#include <gtest/gtest.h>

#include "vesk/data_access/connection_text.h"
#include "vesk/data_access/password_mask.h"

namespace vesk::data_access {
namespace {

TEST(PasswordMask, MasksEveryPasswordKeyOfAConnectionTextAndNothingElse) {
    EXPECT_EQ(MaskPasswords("Provider=PostgreSQL;Host=h;Database=pay;User ID=clerk;"
                            "Password=TopSecret1"),
              "Provider=PostgreSQL;Host=h;Database=pay;User ID=clerk;Password=****");
    EXPECT_EQ(MaskPasswords("Driver={Microsoft Access Driver (*.mdb)};DBQ=/a.mdb;pwd = s3;x=1"),
              "Driver={Microsoft Access Driver (*.mdb)};DBQ=/a.mdb;pwd = ****;x=1");
    std::string built = EmbeddedConnectionText("/data/pwd.mdb", "p;w\"o'rd");
    EXPECT_EQ(MaskPasswords(built),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/pwd.mdb;"
              "Jet OLEDB:Database Password=****");
    EXPECT_EQ(MaskPasswords("Password=;Database=pay"), "Password=;Database=pay");
    EXPECT_EQ(MaskPasswords("password authentication failed for user \"clerk\""),
              "password authentication failed for user \"clerk\"");
}

TEST(PasswordMask, MasksPasswordsOfUrisAndOfTextsQuotedInMessages) {
    EXPECT_EQ(MaskPasswords("postgresql://clerk:TopSecret1@db.example/pay was not compacted"),
              "postgresql://clerk:****@db.example/pay was not compacted");
    EXPECT_EQ(MaskPasswords("postgresql://clerk@db/pay?sslmode=require&password=Top1 failed"),
              "postgresql://clerk@db/pay?sslmode=require&password=**** failed");
    EXPECT_EQ(MaskPasswords("names no database: \"Provider=PostgreSQL;Password=TopSecret1\"."),
              "names no database: \"Provider=PostgreSQL;Password=****\".");
    std::string quoted = "no provider: \"" + EmbeddedConnectionText("/a", "x;\"y'z") + "\" here";
    std::string masked = MaskPasswords(quoted);
    EXPECT_NE(masked.find("Data Source=/a;Jet OLEDB:Database Password=****"), std::string::npos)
        << masked;
    EXPECT_EQ(masked.find("y'z"), std::string::npos) << masked;
}

TEST(PasswordMask, WithoutSecretReplacesEveryOccurrence) {
    EXPECT_EQ(WithoutSecret("a x;\"y a x;\"y", "x;\"y"), "a **** a ****");
    EXPECT_EQ(WithoutSecret("unchanged", ""), "unchanged");
    EXPECT_EQ(UriPassword("postgresql://u:p%40ss@h/db"), "p%40ss");
    EXPECT_EQ(UriPassword("postgresql://u@h/db"), "");
}

}  // namespace
}  // namespace vesk::data_access
