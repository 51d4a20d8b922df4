// Fills the hooks through which the main menu and the endless screen open the activity screens (the
// achievements, the daily tasks, the daily reward, the dungeons, the announcement, the nickname editor).
#pragma once

void wireActivities();
