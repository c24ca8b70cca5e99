// jantrel-reg: reads and changes the registry store ($JANTREL_REGISTRY, else
// ~/.config/hollerstam/registry.reg) from the command line.
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry/RegKey.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/RegistryText.h"
#include "platform/system/Files.h"
#include "platform/system/Text.h"

namespace {

constexpr const char* kUsage =
    "usage: jantrel-reg import FILE           apply a .reg file ([-key] and \"name\"=- delete)\n"
    "       jantrel-reg export [KEY [FILE]]   write a key tree (all keys without KEY) as .reg\n"
    "       jantrel-reg get KEY NAME          print a value (NAME @ is the default value)\n"
    "       jantrel-reg set KEY NAME TEXT     write a string value, creating the key\n"
    "       jantrel-reg delete KEY NAME       delete a value\n"
    "KEY is a full path such as HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Common (or HKLM\\...).\n";

constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

int Fail(const std::string& message) {
    std::cerr << "jantrel-reg: " << message << '\n';
    return kFailed;
}

// What the store said was wrong with its file or its lock ("path:line: message",
// "path cannot be written: No space left on device"), or else `otherwise`.
std::string StoreProblem(const std::string& otherwise) {
    const std::string problem = platform::RegistryProblem();
    return problem.empty() ? platform::RegistryFilePath() + otherwise : problem;
}

int StoreFailure(platform::StoreStatus status) {
    if (status == platform::StoreStatus::Unparsable) {
        return Fail("nothing was read or changed: " + StoreProblem(" cannot be read"));
    }
    return Fail("nothing was changed: " + StoreProblem(" cannot be written"));
}

// A failed registry call: the store has said on standard error what is wrong with its file.
int RegistryFailure(int32_t status) {
    if (status == platform::kErrorBaddb) return StoreFailure(platform::StoreStatus::Unparsable);
    return StoreFailure(platform::StoreStatus::WriteFailed);
}

// The levels of a key path, hive first in its full name; empty when the path is not one.
std::vector<std::string> KeyLevels(const std::string& key) {
    std::vector<std::string> levels = platform::SplitKeyPath(key);
    for (const auto& level : levels) {
        if (level.empty()) return {};
    }
    levels.front() = platform::CanonicalHiveName(levels.front());
    if (levels.front().empty()) return {};
    return levels;
}

// A key path split into its hive and the path below it; hive 0 when it is not a key path.
struct KeyPath {
    platform::RegKeyHandle hive = 0;
    std::string below;
};

KeyPath ParseKeyPath(const std::string& key) {
    if (KeyLevels(key).empty()) return {};
    const auto slash = key.find('\\');
    return {platform::HiveKey(key.substr(0, slash)),
            slash == std::string::npos ? std::string() : key.substr(slash + 1)};
}

// Key paths, value names and texts are UTF-8; the message for the first argument that is not.
std::optional<std::string> NotUtf8(const std::vector<std::pair<std::string, std::string>>& args) {
    for (const auto& [what, text] : args) {
        if (!platform::IsValidUtf8(text)) return what + " is not UTF-8 text";
    }
    return std::nullopt;
}

std::string ValueName(const std::string& name) {
    return name == "@" ? std::string() : name;
}

int Import(const std::string& file) {
    const auto bytes = platform::ReadWholeFile(file);
    if (!bytes) return Fail(file + ": cannot be read");
    const auto parsed = platform::ParseRegText(*bytes);
    if (!parsed.text) {
        return Fail(file + ":" + std::to_string(parsed.error.line) + ": " + parsed.error.message);
    }
    const auto status = platform::ChangeRegistry([&](platform::RegTree& tree) {
        tree.Apply(*parsed.text);
        return true;
    });
    return status == platform::StoreStatus::Ok ? 0 : StoreFailure(status);
}

int Export(const std::vector<std::string>& args) {
    std::vector<std::string> levels;
    if (!args.empty()) {
        levels = KeyLevels(args[0]);
        if (levels.empty()) return Fail("not a key path: " + args[0]);
    }
    std::shared_ptr<const platform::RegTree> tree;
    if (const auto status = platform::LoadRegistry(tree); status != platform::StoreStatus::Ok) {
        return StoreFailure(status);
    }
    // A hive exists even when it holds no key.
    if (levels.size() > 1 && tree->Find(levels) == nullptr) return Fail("no such key: " + args[0]);
    const std::string text = tree->Export(levels);
    if (args.size() < 2) {
        std::cout << text;
        return 0;
    }
    if (std::string problem; !platform::WriteFileAtomically(args[1], text, &problem)) {
        return Fail(args[1] + " cannot be written: " + problem);
    }
    return 0;
}

int Get(const std::string& key, const std::string& name) {
    if (const auto bad = NotUtf8({{"the key path", key}, {"the value name", name}}))
        return Fail(*bad);
    const KeyPath path = ParseKeyPath(key);
    if (path.hive == 0) return Fail("not a key path: " + key);
    int32_t status = platform::kErrorSuccess;
    const auto node = platform::RegKey::Open(path.hive, path.below, &status);
    if (status == platform::kErrorFileNotFound) return Fail("no such key: " + key);
    if (!node) return RegistryFailure(status);
    const auto value = node.Value(ValueName(name));
    if (!value) return Fail("no such value: " + name);
    if (platform::IsTextType(value->type) && value->type != platform::kRegMultiSz) {
        std::cout << value->data.substr(0, value->data.find('\0')) << '\n';
    } else {
        // Other types print as their .reg data: dword:0000002a, hex:01,02, ...
        // The store's form of the data: text types in UTF-16.
        const std::string bytes = platform::IsTextType(value->type)
                                      ? platform::Utf8ToUtf16Bytes(value->data)
                                      : value->data;
        const std::string line = platform::FormatValueLine("", {value->type, bytes});
        std::cout << line.substr(2);
    }
    return 0;
}

int Set(const std::string& key, const std::string& name, const std::string& text) {
    if (const auto bad =
            NotUtf8({{"the key path", key}, {"the value name", name}, {"the text", text}})) {
        return Fail(*bad);
    }
    const KeyPath path = ParseKeyPath(key);
    if (path.hive == 0) return Fail("not a key path: " + key);
    for (const auto& level : KeyLevels(key)) {
        if (!platform::IsStorableName(level) || level.size() > platform::kMaxRegKeyNameLength) {
            return Fail("not a key name: " + level);
        }
    }
    if (!platform::IsStorableName(name)) return Fail("a value name cannot hold a line break");
    // Making the key and writing the value are two changes of the store: when only the first
    // goes through, the message must not say that nothing was changed.
    const bool existed = static_cast<bool>(platform::RegKey::Open(path.hive, path.below));
    int32_t status = platform::kErrorSuccess;
    auto node = platform::RegKey::Create(path.hive, path.below, &status);
    if (status == platform::kErrorInvalidParameter) return Fail("the key cannot be made: " + key);
    if (!node) return RegistryFailure(status);
    status = node.SetText(ValueName(name), text);
    if (status == platform::kErrorSuccess) return 0;
    if (!existed && status != platform::kErrorBaddb) {
        return Fail("the key was made, but the value was not written: " +
                    StoreProblem(" cannot be written"));
    }
    return RegistryFailure(status);
}

int Delete(const std::string& key, const std::string& name) {
    if (const auto bad = NotUtf8({{"the key path", key}, {"the value name", name}}))
        return Fail(*bad);
    const KeyPath path = ParseKeyPath(key);
    if (path.hive == 0) return Fail("not a key path: " + key);
    int32_t status = platform::kErrorSuccess;
    auto node = platform::RegKey::Open(path.hive, path.below, &status);
    if (status == platform::kErrorFileNotFound) return Fail("no such key: " + key);
    if (node) status = node.DeleteValue(ValueName(name));
    if (status == platform::kErrorFileNotFound) return Fail("no such value: " + name);
    return status == platform::kErrorSuccess ? 0 : RegistryFailure(status);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kUsage;
        return kBadUsage;
    }
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "import" && rest.size() == 1) return Import(rest[0]);
    if (command == "export" && rest.size() <= 2) return Export(rest);
    if (command == "get" && rest.size() == 2) return Get(rest[0], rest[1]);
    if (command == "set" && rest.size() == 3) return Set(rest[0], rest[1], rest[2]);
    if (command == "delete" && rest.size() == 2) return Delete(rest[0], rest[1]);
    std::cerr << "jantrel-reg: unknown command or wrong number of arguments\n" << kUsage;
    return kBadUsage;
}
