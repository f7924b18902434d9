// What `fix` writes besides the working folder, once the run has ended: the
// repaired source (-o) and the Linux table override archive (--override).
#include <iostream>

#include "cli/commands.h"
#include "core/override.h"
#include "core/shownname.h"

bool writeTakeHome(const TakeHome& home, const corvane::Folders& f, const std::string* repaired, bool compiled) {
    bool written = true;
    if (home.source) {
        if (!repaired) {
            std::cerr << "corvane-cli: no repaired source was written: the run made none\n";
        } else if ((written = writeOutput(*home.source, *repaired))) {
            std::cout << "Repaired source: " << corvane::shownName(*home.source) << "\n";
        }
    }
    if (home.archive) {
        if (!compiled) {
            std::cerr << "corvane-cli: no override archive was written: the table did not compile\n";
        } else {
            try {
                corvane::writeOverrideArchive(f.files().table(), *home.archive);
                std::cout << "Override archive: " << corvane::shownName(*home.archive) << "\n";
            } catch (const std::exception& e) {
                std::cerr << "corvane-cli: no override archive was written: " << e.what() << "\n";
                written = false;
            }
        }
    }
    return written;
}
