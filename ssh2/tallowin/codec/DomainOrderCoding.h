// The domain order of the settings file: a uint32 count, then per entry its priority (uint32) and
// its domain (wide string), in list order.
#pragma once

#include "ssh2/tallowin/model/DomainOrderEntry.h"

#include <cryptopp/cryptlib.h>

void EncodeDomainOrder(CryptoPP::BufferedTransformation& out, const DomainOrderList& domains);
// Adds the stored entries to the list; an entry naming a domain read before is dropped.
void DecodeDomainOrder(CryptoPP::BufferedTransformation& in, DomainOrderList& domains);
