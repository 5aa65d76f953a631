/*
 * Builds the failure reported for a failed allocation, with its CP932 message.
 */
#include "platform/MemoryShortage.h"

#include "platform/MessageText.h"

Failure MemoryShortage() {
  return Failure(Cp932("メモリが不足しています"));
}
