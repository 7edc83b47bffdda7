#include "PluginProcessor.h"

bool Zk417_ex9AudioProcessor::isUpdateCheckDue() { return false; }

void Zk417_ex9AudioProcessor::startUpdateCheckThread() {}
