// The assistant settings file read from arbitrary bytes: reading never fails, what the
// program writes back reads the same, and a written key reads back as written.
#include <string>

#include "checks/CheckSupport.h"
#include "checks/TargetChecks.h"
#include "common/IniFile.h"
#include "common/TextFile.h"

namespace fuzz {

TOutcome CheckSettings(std::string_view bytes) {
    return ProgramErrorsOnly([&] {
        const std::string text = DecodeTextBytes(bytes);
        TIniFile ini = TIniFile::Parse(text);
        const std::string key = ini.ReadString("Claude", "APIKey");
        ini.ReadString("LastFiles", "PatPath");
        // The program rewrites its own keys; the rest of the file must survive that.
        ini.WriteString("Claude", "ProxyURL", "https://relay.example/v1");
        ini.WriteString("Claude", "APIKey", key);
        const std::string saved = ini.Text();
        const TIniFile again = TIniFile::Parse(saved);
        if (again.Text() != saved) Fail("parse -> text is not stable", saved);
        if (again.ReadString("Claude", "ProxyURL") != "https://relay.example/v1")
            Fail("a written key does not read back", saved);
        if (again.ReadString("Claude", "APIKey") != ini.ReadString("Claude", "APIKey"))
            Fail("the key reads differently after a rewrite", saved);
    });
}

}  // namespace fuzz
