// CreateObject as the activation policy says: a class registered with a local server in the
// registry store is made by the activator, any other by the classes linked into the process.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ErrorOf.h"
#include "RegistrySandbox.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Dispatch.h"

using namespace automation;

namespace {

// kServer contains a space, and the activator is expected to receive this path unchanged.
constexpr const char* kProgID = "Test.Served";
constexpr const char* kServer = "/opt/test served/bin/server";

// An object that tells where it was made.
class Made : public Dispatch {
  public:
    explicit Made(std::string where) : m_Where(std::move(where)) {}
    const std::string& Where() const { return m_Where; }
    // Every call raises MemberNotSupported; the tests only ask where the object was made.
    Variant invoke(std::string_view, Kind, Args&) override { RaiseError(err::MemberNotSupported); }

  private:
    std::string m_Where;
};

std::string WhereMade(const ObjectRef& obj) {
    const auto* made = dynamic_cast<const Made*>(obj.get());
    // A null or foreign object gives "?", so a failed creation shows up as a mismatch instead of a
    // crash.
    return made == nullptr ? "?" : made->Where();
}

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
// The closing bracket is left off so Registration can finish the key either as the class key
// itself or as its LocalServer32 subkey.
const std::string kClassKey = "[HKEY_CLASSES_ROOT\\CLSID\\{11111111-2222-3333-4444-555555555555}";

// The registration of kProgID with a local server, as a server registers itself.
std::string Registration(const std::string& server = kServer) {
    // The lookup chain is ProgID key, then its Clsid default value, then the CLSID class key, then
    // the LocalServer32 default value, which holds the server path.
    return kHeader + "[HKEY_CLASSES_ROOT\\Test.Served]\n@=\"Test.Served\"\n\n" +
           "[HKEY_CLASSES_ROOT\\Test.Served\\Clsid]\n"
           "@=\"{11111111-2222-3333-4444-555555555555}\"\n\n" +
           kClassKey + "]\n@=\"Test.Served\"\n\n" + kClassKey + "\\LocalServer32]\n@=\"" + server +
           "\"\n\n";
}

class ActivationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The linked factory counts its calls, so every row can check whether the linked class ran
        // in place of the activator.
        ClassRegistry::Instance().Register(kProgID, [this] {
            ++m_LinkedMade;
            return std::make_shared<Made>("linked");
        });
    }
    void TearDown() override {
        // Registry entries, the activator and the policy are process-wide, so each test restores
        // them to keep later tests independent.
        ClassRegistry::Instance().Unregister(kProgID);
        SetLocalServerActivator({});
        SetActivationPolicy(ActivationPolicy::FollowRegistration);
    }

    // An activator that records its calls and makes an object "remote".
    void InstallRecordingActivator() {
        SetLocalServerActivator([this](const std::string& progID, const std::string& server) {
            m_Activations.emplace_back(progID, server);
            return std::make_shared<Made>("remote");
        });
    }

    // Each Write sets the whole store, so the empty text used below removes the registration.
    testing_support::RegistrySandbox m_Store;
    int m_LinkedMade = 0;
    std::vector<std::pair<std::string, std::string>> m_Activations;
};

TEST_F(ActivationTest, TheLocalServerIsFoundThroughTheProgIDsClsid) {
    // A path of over 300 characters checks that the path is not cut short.
    const std::string longServer = "/opt/" + std::string(300, 'x') + "/server";
    const struct {
        const char* what;
        std::string store;
        std::string progID;
        std::string server;
    } rows[] = {
        {"registered", Registration(), kProgID, kServer},
        {"the ProgID in another case", Registration(), "TEST.SERVED", kServer},
        {"a path of any length", Registration(longServer), kProgID, longServer},
        {"another ProgID", Registration(), "Test.Other", ""},
        {"no ProgID", "", "", ""},
        {"a key path for a ProgID", Registration(), "CLSID\\{11111111-2222-3333-4444-555555555555}",
         ""},
        {"an empty store", "", kProgID, ""},
        {"no Clsid below the ProgID",
         kHeader + "[HKEY_CLASSES_ROOT\\Test.Served]\n@=\"Test.Served\"\n", kProgID, ""},
        {"a Clsid without its class key",
         kHeader + "[HKEY_CLASSES_ROOT\\Test.Served\\Clsid]\n@=\"{99}\"\n", kProgID, ""},
        {"an in-process server only",
         kHeader + "[HKEY_CLASSES_ROOT\\Test.Served\\Clsid]\n@=\"{11}\"\n" +
             "[HKEY_CLASSES_ROOT\\CLSID\\{11}\\InprocServer32]\n@=\"/lib/served.so\"\n",
         kProgID, ""},
        {"LocalServer32 without a default value",
         kHeader + "[HKEY_CLASSES_ROOT\\Test.Served\\Clsid]\n@=\"{11}\"\n" +
             "[HKEY_CLASSES_ROOT\\CLSID\\{11}\\LocalServer32]\n\"Other\"=\"/bin/x\"\n",
         kProgID, ""},
        {"a store that cannot be parsed", Registration() + "junk\n", kProgID, ""},
    };
    for (const auto& row : rows) {
        m_Store.Write(row.store);
        // An empty result means no local server. That covers an unknown or empty ProgID, a key
        // path given as a ProgID, any missing link in the chain, a class with only InprocServer32,
        // a LocalServer32 with no default value, and a store with unparsable text. The ProgID
        // matches in any case.
        EXPECT_EQ(RegisteredLocalServer(row.progID), row.server) << row.what;
    }
}

TEST_F(ActivationTest, CreateObjectFollowsThePolicyAndTheRegistration) {
    enum class Activator { None, Makes, MakesNothing, Raises };
    // made holds either a sentinel or an error number, so the rows rely on no expected error being
    // 0 or 1.
    constexpr int kLinked = 0;  // the linked class was made
    constexpr int kRemote = 1;  // the activator made the object
    const struct {
        const char* what;
        ActivationPolicy policy;
        bool registered;
        Activator activator;
        int made;            // kLinked, kRemote, or the number of the error raised
        size_t activations;  // calls of the activator
    } rows[] = {
        {"registered", ActivationPolicy::FollowRegistration, true, Activator::Makes, kRemote, 1},
        {"not registered", ActivationPolicy::FollowRegistration, false, Activator::Makes, kLinked,
         0},
        {"registered, no activator", ActivationPolicy::FollowRegistration, true, Activator::None,
         err::CannotCreateObject, 0},
        {"not registered, no activator", ActivationPolicy::FollowRegistration, false,
         Activator::None, kLinked, 0},
        {"the activator makes nothing", ActivationPolicy::FollowRegistration, true,
         Activator::MakesNothing, err::CannotCreateObject, 1},
        {"the activator fails", ActivationPolicy::FollowRegistration, true, Activator::Raises,
         err::ServerUnavailable, 1},
        {"linked only, registered", ActivationPolicy::LinkedOnly, true, Activator::Makes, kLinked,
         0},
        {"linked only, no activator", ActivationPolicy::LinkedOnly, true, Activator::None, kLinked,
         0},
    };
    for (const auto& row : rows) {
        m_Store.Write(row.registered ? Registration() : "");
        SetActivationPolicy(row.policy);
        // The fixture is shared by all rows, so both counters are reset before each one.
        m_Activations.clear();
        m_LinkedMade = 0;
        switch (row.activator) {
            case Activator::None:
                SetLocalServerActivator({});
                break;
            case Activator::Makes:
                InstallRecordingActivator();
                break;
            case Activator::MakesNothing:
            case Activator::Raises:
                // MakesNothing and Raises share one activator: it records the call, then either
                // raises ServerUnavailable or returns a null object. A null object then becomes
                // CannotCreateObject.
                SetLocalServerActivator([&](const std::string& progID, const std::string& server) {
                    m_Activations.emplace_back(progID, server);
                    if (row.activator == Activator::Raises) RaiseError(err::ServerUnavailable);
                    return ObjectRef();
                });
                break;
        }
        ObjectRef obj;
        // The mixed case checks that both the store and the linked registry match
        // case-insensitively, while the activator receives the ProgID exactly as passed.
        const int32_t error = testing_support::ErrorOf([&] { obj = CreateObject("test.SERVED"); });
        if (row.made == kLinked || row.made == kRemote) {
            EXPECT_EQ(error, 0) << row.what;
            EXPECT_EQ(WhereMade(obj), row.made == kLinked ? "linked" : "remote") << row.what;
        } else {
            EXPECT_EQ(error, row.made) << row.what;
        }
        // A registered class whose activator is missing or fails raises an error rather than
        // falling back to the linked class. Only LinkedOnly or an absent registration uses the
        // linked class.
        EXPECT_EQ(m_LinkedMade, row.made == kLinked ? 1 : 0)
            << row.what << ": never a linked class in place of a registered one";
        // ASSERT stops the row before the loop reads entries whose count is wrong.
        ASSERT_EQ(m_Activations.size(), row.activations) << row.what;
        for (const auto& [progID, server] : m_Activations) {
            EXPECT_EQ(progID, "test.SERVED") << row.what;
            EXPECT_EQ(server, kServer) << row.what;
        }
    }
}

TEST_F(ActivationTest, ARegisteredClassWithoutAnActivatorSaysWhichServerCannotBeStarted) {
    m_Store.Write(Registration());
    const AutomationError e = testing_support::RaisedError([] { CreateObject(kProgID); });
    EXPECT_EQ(e.Number(), err::CannotCreateObject);
    // The description names the ProgID and the server path, so the user can see which server could
    // not be started.
    EXPECT_EQ(e.Description(), std::string("Test.Served is registered with a local server '") +
                                   kServer + "' that this process cannot start");
    EXPECT_EQ(m_LinkedMade, 0);

    // The same process makes the class once an activator is installed, and its linked class
    // once the registration is gone.
    InstallRecordingActivator();
    // The registration is unchanged, so installing an activator alone turns the failure into a
    // remote object.
    EXPECT_EQ(WhereMade(CreateObject(kProgID)), "remote");
    m_Store.Write("");
    // With the store emptied, the same ProgID falls back to the linked factory.
    EXPECT_EQ(WhereMade(CreateObject(kProgID)), "linked");
}

}  // namespace
