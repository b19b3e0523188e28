#include "engine/Tembrel.h"

Tembrel::Tembrel() = default;
Tembrel::~Tembrel() = default;

void Tembrel::publishRequest (const RequestValue&) {}
void Tembrel::quitApplication() {}
void Tembrel::bringWindowToFront() {}
void Tembrel::hideWindow() {}
