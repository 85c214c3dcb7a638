// A host of the installed library: the whole API header (it needs C++20)
// and a few calls.
#include <tallowbrindsey/tallowbrindsey.h>

int main() {
    tallowbrindsey::TallowbrindseyInit(nullptr, nullptr);
    tallowbrindsey::Record request(tallowbrindsey::Layout{{"PORT", tallowbrindsey::field::U8()}});
    const bool ok = request.Set("PORT", "1") && request.Get("PORT") == "1" && tallowbrindsey::Clip("x  ") == "x";
    tallowbrindsey::TallowbrindseyKill();
    return ok ? 0 : 1;
}
