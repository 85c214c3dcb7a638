#include "api/library.h"
#include "tallowbrindsey/api.h"
#include "test_support.h"

namespace tallowbrindsey {
namespace {

class InitTest : public testing::LibraryTest {
protected:
    ErrorManager host_errors;
    IniManager host_ini{"./host.ini"};
};

TEST_F(InitTest, LoadedMeansOwnManagers) {
    ASSERT_NE(api::ErrorMgr(), nullptr);
    ASSERT_NE(api::IniMgr(), nullptr);
    EXPECT_EQ(api::IniMgr()->Path(), "./Tallowbrindsey.INI");
}

TEST_F(InitTest, FirstCallWithNullsKeepsOwnAndLaterCallsChangeNothing) {
    ErrorManager* own_errors = api::ErrorMgr();
    IniManager* own_ini = api::IniMgr();
    TallowbrindseyInit(nullptr, nullptr);
    TallowbrindseyInit(&host_errors, &host_ini);
    EXPECT_EQ(api::ErrorMgr(), own_errors);
    EXPECT_EQ(api::IniMgr(), own_ini);
}

TEST_F(InitTest, OnlyTheHostsIniManager) {
    ErrorManager* own_errors = api::ErrorMgr();
    TallowbrindseyInit(nullptr, &host_ini);
    EXPECT_EQ(api::IniMgr(), &host_ini);
    EXPECT_EQ(api::ErrorMgr(), own_errors);
    TallowbrindseyInit(&host_errors, nullptr);
    EXPECT_EQ(api::ErrorMgr(), own_errors) << "a second call is ignored";
}

TEST_F(InitTest, BothHostManagers) {
    TallowbrindseyInit(&host_errors, &host_ini);
    EXPECT_EQ(api::ErrorMgr(), &host_errors);
    EXPECT_EQ(api::IniMgr(), &host_ini);
}

TEST_F(InitTest, TerminationChangesNothing) {
    ErrorManager* own_errors = api::ErrorMgr();
    IniManager* own_ini = api::IniMgr();
    for (int i = 0; i < 3; ++i) TallowbrindseyKill();
    EXPECT_EQ(api::ErrorMgr(), own_errors);
    EXPECT_EQ(api::IniMgr(), own_ini);
    TallowbrindseyInit(&host_errors, &host_ini);
    EXPECT_EQ(api::IniMgr(), &host_ini) << "termination does not count as the first call";
}

TEST_F(InitTest, ShutDownClearsBothReferences) {
    api::ShutDown();
    EXPECT_EQ(api::ErrorMgr(), nullptr);
    EXPECT_EQ(api::IniMgr(), nullptr);
    EXPECT_EQ(testing::ReadFile("Tallowbrindsey.INI"), "[__Dont_Touch_Me__]\nSectors=\n");
    api::StartUp();  // for the fixture's own shut-down
}

}  // namespace
}  // namespace tallowbrindsey
