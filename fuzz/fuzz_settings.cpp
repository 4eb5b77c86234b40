// The assistant settings file read from arbitrary bytes: reading never fails, what the
// program writes back reads the same, and a written key reads back as written.
#include <string>

#include "FuzzSupport.h"
#include "common/IniFile.h"
#include "common/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ProgramErrorsOnly([&] {
        const std::string text = DecodeTextBytes(fuzz::AsText(data, size));
        TIniFile ini = TIniFile::Parse(text);
        const std::string key = ini.ReadString("Claude", "APIKey");
        ini.ReadString("LastFiles", "PatPath");
        // The program rewrites its own keys; the rest of the file must survive that.
        ini.WriteString("Claude", "ProxyURL", "https://relay.example/v1");
        ini.WriteString("Claude", "APIKey", key);
        const std::string saved = ini.Text();
        const TIniFile again = TIniFile::Parse(saved);
        if (again.Text() != saved) fuzz::Finding("parse -> text is not stable", saved);
        if (again.ReadString("Claude", "ProxyURL") != "https://relay.example/v1")
            fuzz::Finding("a written key does not read back", saved);
        if (again.ReadString("Claude", "APIKey") != ini.ReadString("Claude", "APIKey"))
            fuzz::Finding("the key reads differently after a rewrite", saved);
    });
    return 0;
}
