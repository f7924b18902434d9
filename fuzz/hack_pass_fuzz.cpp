// Feeds arbitrary text to the hack pass with a box pattern taken from the
// first byte: every hack, alone or together, must end on any source.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/hacks/hackpass.h"

namespace {

using namespace corvane::hacks;

class SilentView : public HackView {
public:
    explicit SilentView(std::uint8_t boxes) {
        for (std::size_t i = 0; i < kPassOrder.size(); ++i)
            states[i] = (boxes >> i) & 1 ? BoxState::Checked : BoxState::Unchecked;
    }
    void message(const std::string&) override {}
    BoxState state(Hack h) const override { return states[index(h)]; }
    void setState(Hack h, BoxState s) override { states[index(h)] = s; }
    void progress(std::int32_t) override {}

private:
    static std::size_t index(Hack h) {
        for (std::size_t i = 0; i < kPassOrder.size(); ++i)
            if (kPassOrder[i] == h) return i;
        return 0;
    }
    BoxState states[kPassOrder.size()];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    SilentView view(data[0]);
    HackState state;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    addhack(text, state, view);
    return 0;
}
