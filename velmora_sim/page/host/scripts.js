// A stand-in for the host application's page script: each strategy shows its
// own fields while it is the one chosen.

function toggleTrevaliOptions() {
    var strategyDropdown = document.getElementById('option_menu_strategy');
    var trevaliContainer = document.getElementById('trevali_container');
    strategyDropdown.addEventListener('change', function () {
        if (this.value === 'Trevali') {
            trevaliContainer.classList.remove('hidden');
        } else {
            trevaliContainer.classList.add('hidden');
        }
    });
}

function toggleQuenlarOptions() {
    var strategyDropdown = document.getElementById('option_menu_strategy');
    var quenlarContainer = document.getElementById('quenlarPick_container');
    var quenlarInput = document.getElementById('quenlarPick_center_input');
    strategyDropdown.addEventListener('change', function () {
        if (this.value === 'quenlarPick') {
            quenlarContainer.classList.remove('hidden');
        } else {
            quenlarContainer.classList.add('hidden');
            quenlarInput.value = "";
        }
    });
}

toggleTrevaliOptions();
toggleQuenlarOptions();
