// Fills the hooks through which the main menu and the endless screen open the activity screens (the
// achievements, the daily tasks, the daily reward, the dungeons, the announcement, the nickname editor,
// the magpie and national-day events) and tell the dated events the server day.
#pragma once

void wireActivities();
