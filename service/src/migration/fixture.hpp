// Building a catalogue database from the migration, for the developer tool and for tests.
#pragma once

#include <string>

#include "base/result.hpp"
#include "database/sqlite.hpp"

namespace vel::migration {

// Creates a new SQLite file at `path` and runs every migration's `up`; with `demo`, also inserts
// the sample rows of `insert_demo_rows`.  Never touches an existing file: it is refused, with a
// text that says whether it already is a catalogue.  Every error text names `path`, and a failure
// after the file was made removes it again.
Status create_database(const std::string& path, bool demo = false);

// True when `path` opens as an SQLite database (read only) holding every catalogue table.
bool is_catalogue(const std::string& path);

// Inserts the sample rows (keys assigned by SQLite, so on a fresh database they are 1, 2, ...):
//   tamro_library:   1 "StandardLibrary" 1.0.0, 2 "MotionLibrary" 2.1.0, 3 "CommLibrary" (no version)
//   tamro_pou:       1 "TON" FUNCTION_BLOCK lib 1, 2 "TOF" FUNCTION_BLOCK lib 1, 3 "ADD_INT" FUNCTION lib 1,
//                    4 "MC_MoveAbsolute" FUNCTION_BLOCK lib 2, 5 "MainProgram" PROGRAM (no library)
//   tamro_datatypes: 1 "INT" INTEGER 16 lib 1, 2 "REAL" FLOAT 32 lib 1, 3 "AXIS_REF" STRUCT lib 2
//   tamro_device:    1 "PLC-1000" PLC, 2 "HMI-700" HMI, 3 "IO-Coupler" IO (manufacturer "Velmaris")
//   tamro_project_template: 1 "Basic Project" (category "Basic"), 2 "Motion Project" ("Motion")
//   tamro_hmi_widgets: 1 "Button" / "BasicButton", 2 "Gauge" / "RoundGauge"
//   tamro_hmi_style: 1 "DefaultStyle" / "Button", 2 "DarkStyle" / "Gauge"
//   tamro_user:      1 "admin", 2 "operator"
//   sys_software_release: 1 "Velmaris IDE" 1.0.0 windows stable, 2 "Velmaris Runtime" 1.0.1 linux
Status insert_demo_rows(db::Connection& conn);

}  // namespace vel::migration
