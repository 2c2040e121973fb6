#pragma once

// What a verify does beyond proving that a file restores: which file it takes, and whether it
// holds the restored rows against the live database.
struct DrillOptions {
    // --latest: the newest backup of the settings' database that the record of backup names
    // knows in the settings' backup folder, in place of a file named on the command line.
    bool latest = false;
    // --compare-live: each table's rows counted in the live database beside the restored ones.
    bool compareLive = false;
    // --tolerance PCT: how far apart the two counts of a table may lie, in percent of the larger.
    double tolerancePercent = 10;
};
