/*
 * Starts the game with an SDL window as its front end.
 */
#include "app/GameApp.h"
#include "app/windowed/SdlFrontend.h"

int main(int argc, char** argv) {
  brim::SdlFrontend frontend;
  return brim::RunBrimvolt(argc, argv, &frontend);
}
