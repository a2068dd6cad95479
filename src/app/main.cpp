#include "app/App.h"

int main(int, char**) { return 0; }
