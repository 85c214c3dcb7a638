#include <tallowbrindsey/tallowbrindsey.h>

int main() {
    tallowbrindsey::TallowbrindseyInit(nullptr, nullptr);
    tallowbrindsey::TallowbrindseyKill();
    return 0;
}
