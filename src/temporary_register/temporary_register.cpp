#include "temporary_register/temporary_register.h"

uint8_t TAggregatedTemporaryChessboardRegister::IsMate(uint16_t, const TChessboard&, uint32_t, uint32_t) const
{
    return TEMPREG_NO_ENTRY;
}

void TAggregatedTemporaryChessboardRegister::SetBucketCount(uint32_t bucketCount, bool)
{
    // Nothing is stored yet, so there is nothing to keep or drop.
    m_nBucketCount = bucketCount;
}
