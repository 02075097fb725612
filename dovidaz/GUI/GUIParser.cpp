#include "dovidaz/GUI/GUIParser.h"

GUIParser::~GUIParser() = default;
