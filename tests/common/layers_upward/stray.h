// A file no layer lists.
#pragma once
