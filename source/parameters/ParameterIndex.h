/*
 * Gives the parameter table's rows readable names as an enum. Every value is computed while
 * compiling by looking up its id with findParameterRow. So the names follow the table even when
 * its rows are reordered.
 */
#pragma once

#include "ParameterTable.h"

namespace ParameterIndex
{
    namespace detail
    {
        // Deliberately not constexpr: a name whose id is not in the table
        // reaches it while compiling, which stops the build there.
        inline int idMissingFromTable() noexcept { return -1; }

        constexpr int rowOf (std::string_view id) noexcept
        {
            const int row = findParameterRow (id);
            // A negative result from findParameterRow means the id is absent. That takes the
            // branch that cannot be evaluated while compiling, so such an enumerator never gets
            // the value -1.
            return row >= 0 ? row : idMissingFromTable();
        }
    }

    // The table's rows by name, each found from its id while compiling, so
    // that a name can never point at another parameter's row.
    enum Index : int
    {
        // The values come from the table, not from their order in this list, so entries can be
        // listed in any order without shifting any row.
        inputLeft        = detail::rowOf ("input_l"),
        inputRight       = detail::rowOf ("input_r"),
        dryLevel         = detail::rowOf ("dry_lev"),
        drySwitch        = detail::rowOf ("dry_sw"),
        modeSelect       = detail::rowOf ("mode_sel"),
        repeatRate       = detail::rowOf ("rpt_rate"),
        intensity        = detail::rowOf ("intensity"),
        echoVolume       = detail::rowOf ("echo_vol"),
        bass             = detail::rowOf ("eq_bass"),
        treble           = detail::rowOf ("eq_treb"),
        reverbVolume     = detail::rowOf ("rev_vol"),
        mains            = detail::rowOf ("mains"),
        syncSwitch       = detail::rowOf ("sync_sw"),
        hissLevel        = detail::rowOf ("hiss_lev"),
        humLevel         = detail::rowOf ("hum_lev"),
        humFrequency     = detail::rowOf ("hum_freq"),
        circuitWear      = detail::rowOf ("circ_wear"),
        motorFlutter     = detail::rowOf ("motor_flut"),
        motorLag         = detail::rowOf ("motor_lag"),
        tapeLength       = detail::rowOf ("tape_len"),
        tapeQuality      = detail::rowOf ("tape_qual"),
        tapeJunction     = detail::rowOf ("tape_jun"),
        eraseHeadQuality = detail::rowOf ("eh_qual"),
        eraseHeadAzimuth = detail::rowOf ("eh_azim"),
        writeHeadQuality = detail::rowOf ("wh_qual"),
        writeHeadAzimuth = detail::rowOf ("wh_azim"),
        head1Quality     = detail::rowOf ("h1_qual"),
        head1Azimuth     = detail::rowOf ("h1_azim"),
        head2Quality     = detail::rowOf ("h2_qual"),
        head2Azimuth     = detail::rowOf ("h2_azim"),
        head3Quality     = detail::rowOf ("h3_qual"),
        head3Azimuth     = detail::rowOf ("h3_azim"),
        chorusSwitch     = detail::rowOf ("501_chor"),
        chorusIntensity  = detail::rowOf ("501_chin"),
        sosSwitch        = detail::rowOf ("501_sos"),
        sosLevel         = detail::rowOf ("501_ssl"),
        head4Quality     = detail::rowOf ("501_H4q"),
        head4Azimuth     = detail::rowOf ("501_H4a"),
        // A new name needs its id spelled exactly as the table spells it. A mismatch fails the
        // build on that enumerator.
        stereoWidth      = detail::rowOf ("st_wide"),
    };
}
