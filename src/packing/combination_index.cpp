/*
 * Supplies the definitions promised by the header's extern template lines: an extern line there
 * without its twin here would leave the constructor and GetIndex unresolved at link time.
 */
#include "packing/combination_index.h"

template class CMappingCombinationIndexIntoSet<64, 2, unsigned char, 0>;
template class CMappingCombinationIndexIntoSet<64, 3, unsigned char, 0>;
template class CMappingCombinationIndexIntoSet<64, 4, unsigned char, 0>;
template class CMappingCombinationIndexIntoSet<64, 5, unsigned char, 0>;
// With 48 and 8 the ranked fields run from 8 to 55.
template class CMappingCombinationIndexIntoSet<48, 2, unsigned char, 8>;
template class CMappingCombinationIndexIntoSet<48, 3, unsigned char, 8>;
template class CMappingCombinationIndexIntoSet<48, 4, unsigned char, 8>;
template class CMappingCombinationIndexIntoSet<48, 5, unsigned char, 8>;
