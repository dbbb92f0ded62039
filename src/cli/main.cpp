#include <cstdio>

int main()
{
    std::puts("sonnambulo-batch");
    return 0;
}
