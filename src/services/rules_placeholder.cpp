// Replaced by the calendar and reading-game rules.
