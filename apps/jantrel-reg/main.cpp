// jantrel-reg: reads and changes the registry store ($JANTREL_REGISTRY, else
// ~/.config/hollerstam/registry.reg) from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/RegistryStore.h"
#include "platform/RegistryText.h"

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

// The store has already said on standard error what is wrong with its file, with the line.
int StoreFailure(platform::StoreStatus status) {
    if (status == platform::StoreStatus::Unparsable) {
        return Fail("nothing was read or changed: " + platform::RegistryFilePath() +
                    " cannot be read");
    }
    return Fail("nothing was changed: " + platform::RegistryFilePath() + " cannot be written");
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
    if (!platform::WriteFileAtomically(args[1], text)) return Fail(args[1] + ": cannot be written");
    return 0;
}

int Get(const std::string& key, const std::string& name) {
    const auto levels = KeyLevels(key);
    if (levels.empty()) return Fail("not a key path: " + key);
    std::shared_ptr<const platform::RegTree> tree;
    if (const auto status = platform::LoadRegistry(tree); status != platform::StoreStatus::Ok) {
        return StoreFailure(status);
    }
    const platform::RegKeyNode* node = tree->Find(levels);
    if (node == nullptr) return Fail("no such key: " + key);
    const auto it = node->values.find(platform::FoldRegName(ValueName(name)));
    if (it == node->values.end()) return Fail("no such value: " + name);
    const platform::RegValueData& data = it->second.data;
    if (platform::IsTextType(data.type) && data.type != platform::REG_MULTI_SZ) {
        std::string text = platform::Utf16BytesToUtf8(data.bytes);
        text = text.substr(0, text.find('\0'));
        std::cout << text << '\n';
    } else {
        // Other types print as their .reg data: dword:0000002a, hex:01,02, ...
        const std::string line = platform::FormatValueLine("", data);
        std::cout << line.substr(2);
    }
    return 0;
}

int Set(const std::string& key, const std::string& name, const std::string& text) {
    const auto levels = KeyLevels(key);
    if (levels.empty()) return Fail("not a key path: " + key);
    for (const auto& level : levels) {
        if (!platform::IsStorableName(level) || level.size() > 255) {
            return Fail("not a key name: " + level);
        }
    }
    if (!platform::IsStorableName(name)) return Fail("a value name cannot hold a line break");
    const auto status = platform::ChangeRegistry([&](platform::RegTree& tree) {
        platform::RegKeyNode* node = &tree.root;
        for (const auto& level : levels) node = &node->FindOrAdd(level);
        std::string bytes = platform::Utf8ToUtf16Bytes(text);
        bytes.append(2, '\0');
        const std::string valueName = ValueName(name);
        auto& value = node->values[platform::FoldRegName(valueName)];
        if (value.name.empty()) value.name = valueName;
        value.data = {platform::REG_SZ, bytes};
        return true;
    });
    return status == platform::StoreStatus::Ok ? 0 : StoreFailure(status);
}

int Delete(const std::string& key, const std::string& name) {
    const auto levels = KeyLevels(key);
    if (levels.empty()) return Fail("not a key path: " + key);
    bool found = false;
    const auto status = platform::ChangeRegistry([&](platform::RegTree& tree) {
        platform::RegKeyNode* node = tree.Find(levels);
        found = node != nullptr && node->values.erase(platform::FoldRegName(ValueName(name))) == 1;
        return found;
    });
    if (status != platform::StoreStatus::Ok) return StoreFailure(status);
    return found ? 0 : Fail("no such value: " + name);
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
