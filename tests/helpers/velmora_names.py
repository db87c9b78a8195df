"""The names Velmora binds in its namespace and its functions look up there
at the moment of use: the services, in the order they are bound, then the
six functions."""

SERVICES = ["Kestrova", "time", "random", "Vistrel", "os", "tk", "json", "datetime", "simpledialog", "test"]
FUNCTIONS = [
    "read_data_from_file",
    "process_velmora_data",
    "Velmora_Strategy",
    "Velmora_Simulator",
    "Velmora_Percentage",
    "Velmora_Optimal_Base_Unit",
]
NAMES = SERVICES + FUNCTIONS
